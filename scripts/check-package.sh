#!/usr/bin/env bash
# Installs a Debian package of Kadenzo as a user would, converts the bundled example with the
# installed kadenzo-cli, checks that it speaks both languages (its English catalogue in the
# package), reads both manual pages in English and in Japanese and the copyright file, checks that
# the editors' SLG definitions are where their editors look (Vim takes an .slg file for SLG), the
# desktop entry, that the desktop application speaks both languages and that its user's manual
# and the manual's pictures are there, and removes the package again. Needs
# root (or sudo) and changes the system: CI runs it on a throwaway machine.
#   scripts/check-package.sh PACKAGE.deb
set -euo pipefail
deb="$(realpath "$1")"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# The tools of the check: man, and the validator of desktop entries.
if ! command -v man >/dev/null || ! command -v desktop-file-validate >/dev/null; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends man-db desktop-file-utils >/dev/null
fi
# The library's development package, built beside it (kadenzo-dev_VERSION_ARCH.deb).
dev="$(dirname "$deb")/$(basename "$deb" | sed 's/^kadenzo_/kadenzo-dev_/')"
debs=("$deb")
if [ -f "$dev" ]; then debs+=("$dev"); fi
# Slim images tell dpkg to leave out manual pages, documentation and translations; these are part
# of what is checked.
$SUDO apt-get install -y -qq --no-install-recommends \
  -o DPkg::Options::=--path-include=/usr/share/man/man1/kadenzo-cli.1.gz \
  -o DPkg::Options::=--path-include=/usr/share/man/man1/kadenzo.1.gz \
  -o DPkg::Options::=--path-include='/usr/share/man/ja/man1/kadenzo*.1.gz' \
  -o DPkg::Options::=--path-include=/usr/share/locale/en/LC_MESSAGES/kadenzo.mo \
  -o DPkg::Options::=--path-include='/usr/share/doc/kadenzo/*' "${debs[@]}" >/dev/null
work="$(mktemp -d)"
trap '$SUDO apt-get remove -y -qq kadenzo >/dev/null; rm -rf "$work"' EXIT
example=/usr/share/doc/kadenzo/examples/song.mid
[ "$(command -v kadenzo-cli)" = /usr/bin/kadenzo-cli ]
kadenzo-cli --version
kadenzo-cli --info "$example"
kadenzo-cli -t slg "$example" -o "$work/song.slg"
head -n 1 "$work/song.slg" | grep -qx '%MIDIFILE'
# Back to SMF and to SLG again: the same text.
kadenzo-cli "$work/song.slg" -o "$work/song.mid"
kadenzo-cli -t slg "$work/song.mid" -o - | cmp - "$work/song.slg"
# The converter in both languages, with no locale but C installed: its English messages come
# from the package's catalogue, its Japanese ones are the texts as written.
catalogue=/usr/share/locale/en/LC_MESSAGES/kadenzo.mo
dpkg -L kadenzo | grep -qx "$catalogue"
[ -s "$catalogue" ]
cli=(env -u LC_ALL -u LC_MESSAGES -u LANGUAGE -u KADENZO_USER_LANGUAGE)
said() { "${cli[@]}" "$@" 2>&1 || true; }
grep -qx "Stop: $work/none.mid: Cannot open the file. The file does not exist." \
  <<<"$(said LANG=en_US.UTF-8 kadenzo-cli "$work/none.mid" -o "$work/x.slg")"
grep -qx "中止: $work/none.mid: ファイルを開くことができません。 ファイルが見つかりません。" \
  <<<"$(said LANG=ja_JP.UTF-8 kadenzo-cli "$work/none.mid" -o "$work/x.slg")"
grep -qx "Stop: $work/none.mid: Cannot open the file. The file does not exist." \
  <<<"$(said LANG=C.UTF-8 kadenzo-cli --lang en "$work/none.mid" -o "$work/x.slg")"
grep -q '^Usage: kadenzo-cli' <<<"$(said LANG=en_US.UTF-8 kadenzo-cli --help)"
grep -q '^使い方: kadenzo-cli' <<<"$(said LANG=ja_JP.UTF-8 kadenzo-cli --help)"
grep -qx 'Song: standard input' <<<"$(said LANG=en_US.UTF-8 kadenzo-cli --info - <"$example")"
# The manual pages, each with its NAME line (read whole, then searched).
manual() { MANPAGER=cat MANWIDTH=80 man "$1"; }
grep -Eq '^ +kadenzo-cli +- +convert +MIDI' <<<"$(manual kadenzo-cli)"
# The Japanese pages, under the Japanese manual folder (man chooses them under a Japanese locale;
# here they are read by their path, as no Japanese locale need be installed).
japanese() { LC_ALL=C.UTF-8 MANPAGER=cat MANWIDTH=80 man -l "/usr/share/man/ja/man1/$1.1.gz"; }
grep -Eq '^ +kadenzo-cli +- +MIDIの曲を' <<<"$(japanese kadenzo-cli)"
# The editors' definitions of SLG, and Vim takes a song's text for SLG with them.
for definition in /usr/share/org.kde.syntax-highlighting/syntax/slg.xml \
  /usr/share/gtksourceview-5/language-specs/slg.lang /usr/share/vim/vimfiles/syntax/slg.vim \
  /usr/share/vim/vimfiles/ftdetect/slg.vim /usr/share/vim/vimfiles/ftplugin/slg.vim; do
  [ -s "$definition" ]
done
if command -v vim >/dev/null; then
  kadenzo-cli -t slg "$example" -o "$work/song.slg"
  vim -u NONE -i NONE -N -es --cmd 'filetype plugin on' \
    -c "call writefile([&filetype], '$work/filetype')" -c 'qall!' "$work/song.slg" </dev/null
  [ "$(cat "$work/filetype")" = slg ]
fi
# The copyright file, in Debian's machine-readable format, with the licence.
copyright=/usr/share/doc/kadenzo/copyright
[ "$(head -n 1 "$copyright")" = \
  'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ]
grep -qx 'License: Expat' "$copyright"
grep -q '^ Permission is hereby granted' "$copyright"
checked="converts the example in English and Japanese, has its manual page and its copyright file"
if [ -x /usr/bin/kadenzo ]; then
  grep -Eq '^ +kadenzo +- +desktop +application' <<<"$(manual kadenzo)"
  grep -Eq '^ +kadenzo +- +MIDIの曲を' <<<"$(japanese kadenzo)"
  # The user's manual in both languages, with every picture it shows.
  for manual in manual.md manual-ja.md; do
    pictures="$(grep -o '](manual/[a-z/-]*\.png)' "/usr/share/doc/kadenzo/$manual" | tr -d '()]')"
    [ "$(wc -l <<<"$pictures")" -ge 4 ]
    for picture in $pictures; do [ -s "/usr/share/doc/kadenzo/$picture" ]; done
  done
  # The desktop entry is valid and named in both languages.
  entry=/usr/share/applications/kadenzo.desktop
  desktop-file-validate "$entry"
  for key in Name GenericName Comment; do
    grep -q "^$key=" "$entry"
    grep -q "^$key\[ja\]=" "$entry"
  done
  # The desktop application answers without a display, in both languages: its English texts
  # are in the package (with settings of its own, so that no language chosen earlier counts).
  nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL -u LC_MESSAGES -u LANGUAGE
    XDG_CONFIG_HOME="$work")
  "${nodisplay[@]}" /usr/bin/kadenzo --version
  grep -q '^Usage: kadenzo' <<<"$("${nodisplay[@]}" LANG=en_US.UTF-8 /usr/bin/kadenzo --help)"
  grep -q '^使い方: kadenzo' <<<"$("${nodisplay[@]}" LANG=ja_JP.UTF-8 /usr/bin/kadenzo --help)"
  grep -q '^Usage: kadenzo' <<<"$("${nodisplay[@]}" LANG=C.UTF-8 /usr/bin/kadenzo --lang en --help)"
  checked="$checked, the window's manual pages, its desktop entry, both its languages and its user's manual"
fi
if [ -f "$dev" ]; then
  # The library: the example program built against the installed package with CMake and
  # pkg-config, and the Python example with the installed module.
  bash "$(dirname "$0")/check-library.sh" --installed /usr/share/doc/kadenzo/examples
  checked="$checked, and the library's examples build and run"
fi
echo "The package installs, $checked: $(basename "$deb")"

#!/usr/bin/env bash
# Installs a Debian package of Kadenzo as a user would, converts the bundled example with the
# installed kadenzo-cli, reads its manual page, and removes the package again. Needs root (or
# sudo) and changes the system: CI runs it on a throwaway machine.
#   scripts/check-package.sh PACKAGE.deb
set -euo pipefail
deb="$(realpath "$1")"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

if ! command -v man >/dev/null; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends man-db >/dev/null
fi
# Slim images tell dpkg to leave out manual pages; this one is part of what is checked.
$SUDO apt-get install -y -qq --no-install-recommends \
  -o DPkg::Options::=--path-include=/usr/share/man/man1/kadenzo-cli.1.gz "$deb" >/dev/null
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
MANPAGER=cat MANWIDTH=80 man kadenzo-cli | grep -q 'kadenzo-cli'
# The desktop application, where the package has it, answers --version without a display.
if [ -x /usr/bin/kadenzo ]; then env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/kadenzo --version; fi
echo "The package installs, converts the example and shows its manual page: $(basename "$deb")"

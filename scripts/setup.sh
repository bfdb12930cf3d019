#!/usr/bin/env bash
# Installs the Debian packages Kadenzo needs, only those that are missing. Safe to run again.
# Works as root on a fresh Debian 12 machine (uses sudo otherwise).
#   setup.sh          everything to build, test and package (the presets dev, asan and release)
#   setup.sh --cli    only what the command-line converter needs to build (the preset cli)
#   setup.sh --fuzz   what the fuzz preset needs: the converter's packages, clang and libFuzzer
#                     (scripts/build.sh fuzz runs it)
set -euo pipefail

# The converter: its English messages are compiled by msgfmt, and xgettext, msgmerge and msgcmp
# keep the catalogue up to date and check it (GNU gettext).
cli=(cmake g++ ninja-build libcli11-dev gettext)
packages=("${cli[@]}" pkg-config googletest libgtest-dev clang-format
  # The desktop application: Qt 6 Widgets (with Test and the offscreen platform), Qt's own
  # Japanese texts for its dialogs, lrelease and lupdate for its English texts, a font with
  # Japanese glyphs, and a virtual display for screenshots.
  qt6-base-dev qt6-translations-l10n qt6-l10n-tools fonts-ipafont-gothic xvfb xauth
  # Packaging: cpack reads the library dependencies with dpkg-shlibdeps, which needs file.
  dpkg-dev file
  # The benchmark's reference converters, and an independent MIDI reader for the tests (Debian's
  # own Python, /usr/bin/python3).
  midicsv python3 python3-mido
  # The Python module (pybind11, Python's headers), its tests (with NumPy for the notes as
  # arrays), and the Dask example's cluster; its wheel built with pip from Debian's setuptools and
  # wheel, and installed into a virtual environment.
  pybind11-dev python3-dev python3-pytest python3-numpy python3-dask python3-distributed
  python3-pip python3-setuptools python3-wheel python3-venv
  # The tools the editors' SLG definitions are tested with: KSyntaxHighlighting's highlighter,
  # Vim, GtkSourceView 5 through Python with xmllint for its schema; and git for songs in
  # git diff.
  libkf5syntaxhighlighting-tools vim gir1.2-gtksource-5 python3-gi libxml2-utils git)
if [ "${1:-}" = "--cli" ]; then packages=("${cli[@]}"); fi
if [ "${1:-}" = "--fuzz" ]; then packages=("${cli[@]}" clang libclang-rt-14-dev); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

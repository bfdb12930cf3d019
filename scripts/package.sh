#!/usr/bin/env bash
# Builds the Debian package kadenzo_VERSION_ARCH.deb.
#   scripts/package.sh          a release build (preset release, folder build-release/)
#   scripts/package.sh FOLDER   from a build folder already built (CI packages its dev build)
# Prints the path of the package on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ $# -eq 0 ]; then
  cmake --workflow --preset package >&2
  dir=build-release
else
  dir="$1"
  cmake --build "$dir" >&2
  (cd "$dir" && cpack -G DEB >&2)
fi
ls -t "$dir"/kadenzo_*.deb | head -n 1

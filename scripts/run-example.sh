#!/usr/bin/env bash
# The main job: sets up, builds, and converts the bundled example song to SLG text.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
mkdir -p out
./build/kadenzo-cli --info examples/song.mid
./build/kadenzo-cli -t slg examples/song.mid -o out/song.SLG
echo "== out/song.SLG =="
cat out/song.SLG

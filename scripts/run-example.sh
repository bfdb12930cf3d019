#!/usr/bin/env bash
# The main job: sets up what the converter needs, builds the converter alone, and converts the
# bundled example song to SLG text.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --cli
bash scripts/build.sh cli
mkdir -p out
./build/kadenzo-cli --info examples/song.mid
./build/kadenzo-cli -t slg examples/song.mid -o out/song.SLG
echo "== out/song.SLG =="
cat out/song.SLG

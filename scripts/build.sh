#!/usr/bin/env bash
# Configures and builds with a preset of CMakePresets.json:
#   build.sh [PRESET] [TARGET...]
# PRESET: dev (the default; folder build/), cli (the converter alone, in build/), asan
# (build-asan/), tsan (build-tsan/), fuzz (build-fuzz/, clang) or release (build-release/).
# The folder names stand for their presets. TARGETs build only those targets.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
shift || true
case "$preset" in
  build) preset=dev ;;
  build-asan) preset=asan ;;
  build-tsan) preset=tsan ;;
  build-release) preset=release ;;
  build-fuzz) preset=fuzz ;;
esac
# The fuzz preset builds with clang and libFuzzer, which the other presets do not need.
if [ "$preset" = fuzz ]; then bash scripts/setup.sh --fuzz; fi
cmake --preset "$preset" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build --preset "$preset" --target "$@"
else
  cmake --build --preset "$preset"
fi

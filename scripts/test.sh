#!/usr/bin/env bash
# Sets up, builds and runs every test through CTest.
#   scripts/test.sh              the dev preset (folder build/)
#   scripts/test.sh --sanitize   the same under address and undefined-behaviour sanitizers
#                                (the asan preset, folder build-asan/)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
preset=dev
if [ "${1:-}" = "--sanitize" ]; then preset=asan; fi
bash scripts/build.sh "$preset"
ctest --preset "$preset" -j "$(nproc)"

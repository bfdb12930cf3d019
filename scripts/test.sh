#!/usr/bin/env bash
# Sets up, builds and runs every test through CTest.
#   scripts/test.sh              the dev preset (folder build/)
#   scripts/test.sh --sanitize   the same under address and undefined-behaviour sanitizers
#                                (the asan preset, folder build-asan/)
#   scripts/test.sh --threads    the tests that use threads, under the thread sanitizer
#                                (the tsan preset, folder build-tsan/)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
preset=dev
case "${1:-}" in
  --sanitize) preset=asan ;;
  --threads) preset=tsan ;;
esac
bash scripts/build.sh "$preset"
ctest --preset "$preset" -j "$(nproc)"

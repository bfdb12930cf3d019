#!/usr/bin/env bash
# Sets up, builds and runs every test through CTest.
#   scripts/test.sh              the normal build (folder build/)
#   scripts/test.sh --sanitize   the same under address and undefined-behaviour sanitizers
#                                (folder build-asan/)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ "${1:-}" = "--sanitize" ]; then
  bash scripts/build.sh build-asan -DKADENZO_SANITIZE=ON
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
else
  bash scripts/build.sh build
  ctest --test-dir build --output-on-failure -j "$(nproc)"
fi

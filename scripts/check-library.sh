#!/usr/bin/env bash
# Builds the library's example program against an installed Kadenzo, once with CMake's
# find_package(Kadenzo) and once with pkg-config, runs it and the Python example (where the
# module is installed) on the bundled song, and compares what they write with kadenzo-cli's
# output byte for byte.
#   check-library.sh --build BUILD EXAMPLES   installs BUILD into a temporary prefix first
#   check-library.sh --installed EXAMPLES     the system's Kadenzo (the Debian packages)
# EXAMPLES: the folder of song.mid and library/ (examples/ of the sources, or the installed
# /usr/share/doc/kadenzo/examples).
set -euo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
module=""
if [ "$1" = --build ]; then
  build="$(realpath "$2")"
  examples="$(realpath "$3")"
  prefix="$work/prefix"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  libdir="$(dirname "$(find "$prefix" -name libkadenzo.so | head -n 1)")"
  export CMAKE_PREFIX_PATH="$prefix" PKG_CONFIG_PATH="$libdir/pkgconfig"
  export LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
  module="$(find "$prefix" -name 'kadenzo.cpython-*.so' | head -n 1)"
  if [ -n "$module" ]; then export PYTHONPATH="$(dirname "$module")"; fi
  cli="$build/kadenzo-cli"
else
  examples="$(realpath "$2")"
  module="$(find /usr/lib/python3* -name 'kadenzo.cpython-*.so' 2>/dev/null | head -n 1)"
  cli="$(command -v kadenzo-cli)"
fi
song="$examples/song.mid"
library="$examples/library"

# What kadenzo-cli writes for the same song: SLG, and SMF format 0.
"$cli" -t slg "$song" -o "$work/expected.slg"
"$cli" -f 0 "$song" -o "$work/expected0.mid"
run() {  # run FOLDER COMMAND...: runs the example in FOLDER, checks its outputs
  mkdir "$1"
  (cd "$1" && "${@:2}" "$song" >tracks.txt)
  cmp "$1/song.slg" "$work/expected.slg"
  cmp "$1/song0.mid" "$work/expected0.mid"
  grep -q '^1 ' "$1/tracks.txt"
}

# With CMake's package.
cmake -S "$library" -B "$work/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/cmake" >/dev/null
run "$work/run-cmake" "$work/cmake/kadenzo_example"

# With pkg-config.
# shellcheck disable=SC2046
g++ -std=c++20 "$library/kadenzo_example.cpp" $(pkg-config --cflags --libs kadenzo) \
  -o "$work/kadenzo_example"
run "$work/run-pc" "$work/kadenzo_example"
cmp "$work/run-cmake/tracks.txt" "$work/run-pc/tracks.txt"
checked="the C++ example (find_package and pkg-config)"

# The Python example, with Debian's Python.
if [ -n "$module" ]; then
  run "$work/run-py" /usr/bin/python3 "$library/kadenzo_example.py"
  cmp "$work/run-cmake/tracks.txt" "$work/run-py/tracks.txt"
  checked="$checked and the Python example"
fi
echo "Built and ran $checked against the installed library: the outputs are kadenzo-cli's."

#!/usr/bin/env bash
# The Python module as a pip user gets it: its wheel built from the source folder with pip,
# offline, from Debian's packages (setuptools, wheel, pybind11, CMake), installed into a fresh
# virtual environment, and the module's tests run there against the installed module. Then
# `pip install .` into a second environment, as docs/python.md says (it builds again only what
# changed). Needs KADENZO_CLI and KADENZO_EXAMPLES, as the tests do (CTest sets them).
#   scripts/check-wheel.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export KADENZO_PIP_BUILD="$work/build" PIP_NO_INDEX=1 PIP_NO_CACHE_DIR=1
export PIP_DISABLE_PIP_VERSION_CHECK=1
python=/usr/bin/python3

"$python" -m pip wheel --no-build-isolation --no-deps -w "$work/dist" "$root"
wheel="$(ls "$work"/dist/kadenzo-*.whl)"
# The wheel holds the module and its type stubs.
"$python" -m zipfile -l "$wheel" | grep -q 'kadenzo\.pyi'

# A fresh environment that sees Debian's NumPy, Dask, mido and pytest, but none of the build
# tree: the tests import the module installed there.
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install --no-deps "$wheel"
cd "$work"
unset PYTHONPATH
"$work/venv/bin/python" - <<'PY'
import sys, kadenzo
assert kadenzo.__file__.startswith(sys.prefix), kadenzo.__file__
print("kadenzo", kadenzo.__version__, "from", kadenzo.__file__)
PY
"$work/venv/bin/python" -m pytest -q -p no:cacheprovider "$root/python/tests"

# pip install . into another environment.
"$python" -m venv --system-site-packages "$work/venv2"
"$work/venv2/bin/pip" install --no-build-isolation --no-deps "$root"
"$work/venv2/bin/python" -c \
  'import sys, kadenzo; assert kadenzo.__file__.startswith(sys.prefix); kadenzo.read(sys.argv[1])' \
  "$KADENZO_EXAMPLES/song.mid"
echo "The wheel installs into a fresh environment and passes the module's tests there: $(basename "$wheel")"

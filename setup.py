"""The Python module kadenzo, built by CMake (the module alone: no converter, window or tests)
and packed by setuptools; pyproject.toml holds the package's facts. The version is the project's
(CMakeLists.txt). Environment:
  KADENZO_CMAKE_ARGS   more arguments for CMake's configure step (-DKADENZO_CATALOGUES=OFF ...)
  KADENZO_PIP_BUILD    the folder of the build (default build-pip in the source folder; a
                       second pip run there builds only what changed)
  CMAKE_BUILD_PARALLEL_LEVEL   compile jobs (default: one per processor)
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


def version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(Kadenzo VERSION ([0-9.]+)", text).group(1)


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    """Configures and builds the target kadenzo_python, and puts the module and its type stubs
    where setuptools packs them."""

    def build_extension(self, ext):
        target = pathlib.Path(self.get_ext_fullpath(ext.name)).resolve()
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        build.mkdir(parents=True, exist_ok=True)
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
            f"-DPython3_EXECUTABLE={sys.executable}", "-DKADENZO_PYTHON=ON",
            "-DKADENZO_LIBRARY=OFF", "-DKADENZO_CLI=OFF", "-DKADENZO_GUI=OFF",
            "-DKADENZO_TESTS=OFF", "-DKADENZO_BENCH=OFF", "-DKADENZO_FUZZ_REPLAY=OFF",
        ]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        # The English messages are compiled by msgfmt (Debian's gettext); without it the
        # module speaks Japanese only.
        if not shutil.which("msgfmt"):
            print("msgfmt not found (install gettext): the module's messages are Japanese only",
                  file=sys.stderr)
            configure.append("-DKADENZO_CATALOGUES=OFF")
        # pybind11's CMake files: Debian's pybind11-dev, or the Python package's own.
        try:
            import pybind11
            configure.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass
        configure += os.environ.get("KADENZO_CMAKE_ARGS", "").split()
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", str(build), "--target", "kadenzo_python",
                        "--parallel", jobs], check=True)
        built = list((build / "python").glob("kadenzo*.so"))
        if len(built) != 1:
            raise RuntimeError(f"expected one module in {build / 'python'}, found {built}")
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)
        shutil.copyfile(ROOT / "python" / "kadenzo.pyi", target.parent / "kadenzo.pyi")


BUILD = pathlib.Path(os.environ.get("KADENZO_PIP_BUILD", ROOT / "build-pip")).resolve()
BUILD.mkdir(parents=True, exist_ok=True)
setup(
    version=version(),
    ext_modules=[CMakeExtension("kadenzo")],
    cmdclass={"build_ext": CMakeBuild},
    # The source folder's own folders (src, python, tests ...) are not Python packages.
    packages=[],
    py_modules=[],
    zip_safe=False,
    # setuptools' own work files beside the build presets' folders, not in build/.
    options={"build": {"build_base": str(BUILD)}, "egg_info": {"egg_base": str(BUILD)}},
)

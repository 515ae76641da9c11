"""Builds mline._core through the project's CMake (the repository is this folder's parent)
and puts it into the package: pip install --no-build-isolation ./python."""

import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent


class cmake_build(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(os.environ.get("MLINE_BUILD_DIR", ROOT / "build-python"))
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF",
                        "-DMICROSTRIP_BENCH=OFF", "-DMICROSTRIP_PYTHON=ON",
                        f"-DPython_EXECUTABLE={sys.executable}"], check=True)
        jobs = os.environ.get("MLINE_BUILD_JOBS", "3")
        subprocess.run(["cmake", "--build", str(build), "--target", "python", "-j", jobs],
                       check=True)
        built = next((build / "python" / "mline").glob("_core*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(ext_modules=[Extension("mline._core", sources=[])], cmdclass={"build_ext": cmake_build})

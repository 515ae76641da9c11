# Whether the Python package (python/) is built: MICROSTRIP_PYTHON, on by default, needs the
# line tool, pybind11 and Python's headers, and is off under the sanitizers, the fuzzers and
# a cross build (its module would be built for a Python the build cannot run). Its module
# links the static libraries, so they are built position-independent.
option(MICROSTRIP_PYTHON "Build the Python package mline (needs pybind11-dev and python3-dev)" ON)
set(microstrip_python OFF)
if(NOT MICROSTRIP_PYTHON)
  # Not asked for.
elseif(NOT MICROSTRIP_MLINE OR MICROSTRIP_SANITIZE OR MICROSTRIP_TSAN OR MICROSTRIP_FUZZ
       OR CMAKE_CROSSCOMPILING)
  message(STATUS "Python package: skipped (not built with the sanitizers, the fuzzers, a cross "
                 "build, or without mline)")
else()
  # Debian's interpreter sees Debian's numpy and scikit-rf; another one on the PATH may not.
  if(NOT DEFINED Python_EXECUTABLE AND EXISTS /usr/bin/python3)
    set(Python_EXECUTABLE /usr/bin/python3)
  endif()
  find_package(Python 3.8 COMPONENTS Interpreter Development.Module QUIET)
  set(PYBIND11_FINDPYTHON ON)
  if(Python_FOUND)
    find_package(pybind11 CONFIG QUIET)
  endif()
  if(Python_FOUND AND pybind11_FOUND)
    set(microstrip_python ON)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    message(STATUS "Python package: built for ${Python_EXECUTABLE} with pybind11 ${pybind11_VERSION}")
  else()
    message(STATUS "Python package: skipped (needs python3-dev and pybind11-dev; "
                   "scripts/install-deps installs them)")
  endif()
endif()

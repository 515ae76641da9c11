# The line tool's dependencies, each a Debian package that scripts/install-deps installs.
# A missing one stops the configure step and names its package; -DMICROSTRIP_MLINE=OFF
# builds the dialog alone.
#
# The header-only ones (CLI11, Eigen, toml++, nlohmann-json) are found as headers and wrapped in targets
# of our own, so that a cross build takes them from the host's /usr/include
# (MICROSTRIP_HOST_HEADER_DIR, set by the toolchain file) while its libraries come from
# the target's root. toml++ is used header-only for the same reason: Debian's build of it
# is a shared library for the host's processor.

function(mline_require_header target header package)
  set(suffixes ${ARGN})
  if(MICROSTRIP_HOST_HEADER_DIR)
    find_path(${target}_include ${header} PATHS ${MICROSTRIP_HOST_HEADER_DIR}
      PATH_SUFFIXES ${suffixes} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  else()
    find_path(${target}_include ${header} PATH_SUFFIXES ${suffixes})
  endif()
  if(NOT ${target}_include)
    message(FATAL_ERROR "mline needs ${header} from the Debian package ${package}: run "
      "scripts/install-deps, or configure with -DMICROSTRIP_MLINE=OFF to build the dialog alone")
  endif()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  # SYSTEM: their own warnings are not this project's.
  set_target_properties(${target} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${${target}_include})
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${${target}_include})
endfunction()

mline_require_header(mline_dep_cli11 CLI/CLI.hpp libcli11-dev)
mline_require_header(mline_dep_eigen Eigen/Dense libeigen3-dev eigen3)
mline_require_header(mline_dep_toml toml++/toml.h libtomlplusplus-dev)
set_property(TARGET mline_dep_toml PROPERTY INTERFACE_COMPILE_DEFINITIONS TOML_HEADER_ONLY=1
  TOML_EXCEPTIONS=1)
# A KiCad project file's net classes are JSON.
mline_require_header(mline_dep_json nlohmann/json.hpp nlohmann-json3-dev)

# Expressions in stackup files ("-(s/2 + w)") are evaluated by muparser. Debian has no
# static build of it for a cross target: there expressions are left out
# (MICROSTRIP_MUPARSER=OFF in the toolchain file) and mline says so when a file has one.
option(MICROSTRIP_MUPARSER "Evaluate expressions in stackup files with muparser" ON)
if(MICROSTRIP_MUPARSER)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(MLINE_MUPARSER QUIET IMPORTED_TARGET muparser)
  endif()
  if(NOT MLINE_MUPARSER_FOUND)
    message(FATAL_ERROR "mline needs muparser (Debian package libmuparser-dev, and "
      "pkg-config): run scripts/install-deps, or configure with -DMICROSTRIP_MUPARSER=OFF to "
      "leave expressions in stackup files out")
  endif()
endif()

# PNG plots are rendered by librsvg on cairo. A cross build links its programs statically,
# and Debian has no static librsvg for the target: there PNG rendering is left out
# (MICROSTRIP_PNG=OFF in the toolchain file) and mline says so when a PNG is asked for.
option(MICROSTRIP_PNG "Render PNG plots with librsvg and cairo" ON)
if(MICROSTRIP_PNG)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(MLINE_RSVG QUIET IMPORTED_TARGET librsvg-2.0 cairo)
  endif()
  if(NOT MLINE_RSVG_FOUND)
    message(FATAL_ERROR "mline needs librsvg and cairo (Debian packages librsvg2-dev and "
      "libcairo2-dev, and pkg-config): run scripts/install-deps, or configure with "
      "-DMICROSTRIP_PNG=OFF to leave PNG plots out")
  endif()
endif()

# Programs the line tool's tests run.
foreach(tool groff:groff-base rsvg-convert:librsvg2-bin bash:bash zsh:zsh fish:fish)
  string(REPLACE ":" ";" pair ${tool})
  list(GET pair 0 program)
  list(GET pair 1 package)
  find_program(MLINE_TOOL_${program} ${program})
  if(NOT MLINE_TOOL_${program})
    message(FATAL_ERROR "the tests need ${program} from the Debian package ${package}: run "
      "scripts/install-deps")
  endif()
endforeach()

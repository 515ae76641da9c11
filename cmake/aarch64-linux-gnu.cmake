# Cross build for aarch64 Linux with Debian's cross compiler (g++-aarch64-linux-gnu); the
# tests run under user-mode emulation (qemu-user):
#   cmake -S . -B build-aarch64 -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DMICROSTRIP_BENCH=OFF
#   cmake --build build-aarch64 && ctest --test-dir build-aarch64 -LE exhaustive
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Headers and libraries of the target only; programs (the emulator, sh, groff) of the host.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program is linked statically, so ctest can run the test programs through the
# emulator as they stand: the emulator needs no root of target libraries (-L), whose path
# translation would also change what the programs see of the file system.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# The header-only packages (CLI11, Eigen, toml++) are the host's: their headers serve any
# processor. librsvg has no static build for the target, so PNG plots are left out.
set(MICROSTRIP_HOST_HEADER_DIR /usr/include)
set(MICROSTRIP_PNG OFF CACHE BOOL "Render PNG plots with librsvg and cairo")
# Nor has muparser: stackup files are read without expressions.
set(MICROSTRIP_MUPARSER OFF CACHE BOOL "Evaluate expressions in stackup files with muparser")
find_program(MICROSTRIP_QEMU qemu-aarch64)
if(MICROSTRIP_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MICROSTRIP_QEMU})
endif()

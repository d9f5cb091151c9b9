# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads variant,
# which std::thread and the digest thread need). Programs are linked statically, so
# that they run from a bare folder with no DLLs beside them.
#   cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(WIB2_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${WIB2_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WIB2_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${WIB2_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${WIB2_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# 64-bit Windows aligns the stack to 16 bytes only, and gcc does not realign it for
# the AVX2 scan kernels: let the assembler make their vector spills unaligned moves.
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

# Test programs run under wine, in a wine prefix of the build folder's own; CTest and
# the discovery of the test cases put this in front of each of them.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wineprefix)

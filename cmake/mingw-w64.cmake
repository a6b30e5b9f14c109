# Cross-building the Windows programs on Linux with Debian's mingw-w64 (64-bit, x86-64):
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The executables are linked statically, so each runs alone without the toolchain's DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESSARINE_MINGW_PREFIX x86_64-w64-mingw32 CACHE STRING "Target triple of the cross toolchain")
set(CMAKE_C_COMPILER ${TESSARINE_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${TESSARINE_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${TESSARINE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TESSARINE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No time of the link in the programs' headers (the linker's default), so that the same sources
# make the same bytes (make dist).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
# Release executables without the symbols and debug sections of the static runtime.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

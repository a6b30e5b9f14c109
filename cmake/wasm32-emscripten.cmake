# WebAssembly with Debian's emscripten, for node: `node tessarine-replay.js SCRIPT`.
# Its linker runs JavaScript that needs Debian's node modules: NODE_PATH=/usr/share/nodejs.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The replay tool reports script errors by exception; emscripten only catches them when asked.
string(APPEND CMAKE_CXX_FLAGS_INIT " -fexceptions")
# Synchronous start-up (node 18+ cannot load the module otherwise); the real file system, so
# `png` writes where it is told; memory for screens up to 16384 x 16384 (two 1 GiB buffers);
# the exit code of main as the process's.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT
       " -fexceptions -sWASM_ASYNC_COMPILATION=0 -sENVIRONMENT=node -sNODERAWFS=1"
       " -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB -sEXIT_RUNTIME=1 -sPRINTF_LONG_DOUBLE=1")

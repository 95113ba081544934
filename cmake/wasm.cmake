# WebAssembly (wasm32-wasi), for the web page and for Node: Debian's clang
# with wasi-libc and LLVM's libc++ (so numbers are read as libc++ reads them,
# as on macOS), without exceptions. Here long double is a 128-bit quad. The
# programs are run by web/run.mjs under Node, as the page runs them.
set(CMAKE_SYSTEM_NAME Generic) # CMake 3.25 knows no WASI; a program is a .wasm file
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_FLAGS_INIT -fno-exceptions)
set(CMAKE_EXE_LINKER_FLAGS_INIT -Wl,--strip-all)
set(CMAKE_CROSSCOMPILING_EMULATOR node ${CMAKE_CURRENT_LIST_DIR}/../web/run.mjs)

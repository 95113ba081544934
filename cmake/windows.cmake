# x86-64 Windows, cross-built with MinGW-w64 (its POSIX-threads variant, which
# has std::mutex for GoogleTest). Executables are linked statically, so each
# .exe runs on a bare Windows without MinGW's DLLs; the tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# Wine is started with address space randomisation off: with it on, about
# one start in two hundred fails ("failed to map the shared user data"), as
# the Linux kernel may have put something where Windows keeps that page.
set(CMAKE_CROSSCOMPILING_EMULATOR setarch -R wine)
set(triplet x86_64-w64-mingw32)
set(compiler_suffix -posix)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)

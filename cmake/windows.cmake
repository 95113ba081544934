# x86-64 Windows, cross-built with MinGW-w64 (its POSIX-threads variant, which
# has std::mutex for GoogleTest). Executables are linked statically, so each
# .exe runs on a bare Windows without MinGW's DLLs; the tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# Wine is started with address space randomisation off: with it on, about
# one start in two hundred fails ("failed to map the shared user data"), as
# the Linux kernel may have put something where Windows keeps that page.
set(CMAKE_CROSSCOMPILING_EMULATOR setarch -R wine)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

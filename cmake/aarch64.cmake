# Linux on 64-bit ARM, linked statically; the tests run under qemu-user.
# Here long double is a 128-bit quad.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
set(triplet aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
set(debian_arch arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-libc.cmake)

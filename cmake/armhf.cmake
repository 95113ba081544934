# Linux on 32-bit ARMv7 with hard float, as Debian armhf and 32-bit Raspberry
# Pi OS build their own programs; linked statically, the tests run under
# qemu-user. Here long double is plain double, as with Visual C++ and on
# Apple Silicon. (The released 32-bit ARM archive is built by armel.cmake.)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
set(triplet arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)

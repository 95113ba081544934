# Linux on any 32-bit ARM from ARMv5TE on: Debian's armel toolchain (ARMv5TE,
# soft-float calling convention), linked statically, so the C and C++
# libraries inside each program are ARMv5TE too. It runs on the Raspberry Pi
# 1, Zero and Zero W (ARMv6), on every later 32-bit ARM board and on
# 32-bit Raspberry Pi OS whatever its float convention. The tests run under
# qemu-user on the oldest of those processors, the Pi 1's and Zero's
# ARM1176. Here long double is plain double.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -cpu arm1176)
set(triplet arm-linux-gnueabi)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
set(debian_arch armel)
include(${CMAKE_CURRENT_LIST_DIR}/debian-libc.cmake)

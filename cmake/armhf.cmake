# Linux on 32-bit ARM (hard float), linked statically; the tests run under
# qemu-user. Here long double is plain double, as with Visual C++ and on
# Apple Silicon.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
set(triplet arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)

# Linux on x86-64, linked statically, as the x86-64 archive ships: this
# machine's compiler, with Debian's own C library for amd64 in the version the
# ARM archives link too (cmake/debian-libc.cmake), not the one installed here.
set(triplet x86_64-linux-gnu)
set(debian_arch amd64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-libc.cmake)

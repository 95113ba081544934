# Debian's own C library for the target's architecture (debian_arch), in the
# version of this machine's libc6-dev, linked in instead of the cross
# toolchain's: so every static program of a release holds one glibc, whose
# complete source the Debian archive holds (the cross toolchains' glibc
# 2.36-8 is no longer whole there), and the tests run with the very library
# the release ships. packaging/debian-archive fetches it once per machine
# (.ci/run and cmake/release.cmake run it); the build only finds it.
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../packaging/debian-archive libc --offline ${debian_arch}
                OUTPUT_VARIABLE DEBIAN_LIBC OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(CMAKE_C_FLAGS_INIT "-isystem ${DEBIAN_LIBC}/usr/include/${triplet} -isystem ${DEBIAN_LIBC}/usr/include")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -B${DEBIAN_LIBC}/usr/lib/${triplet} -L${DEBIAN_LIBC}/usr/lib/${triplet}")

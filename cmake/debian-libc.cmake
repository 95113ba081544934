# The C library that the static programs of the Linux archives link, for the
# target's Debian architecture (debian_arch, with the GNU triplet triplet):
#
# - by default, Debian's own libc6-dev, in the version that the rule in
#   packaging/debian-archive chooses (the newest glibc that the Debian archive
#   holds for all three archives' architectures with its whole source), not
#   the build machine's nor the cross toolchain's. So every static program of
#   a release holds one glibc, whose complete source the release ships, and
#   the tests run with the very library the release ships. That script
#   fetches it once per machine (.ci/run and cmake/release.cmake run it);
#   the build only finds it;
# - with GLIBC, a glibc of your own, to relink the programs with a changed
#   glibc as its licence allows: a folder laid out as Debian's libc6-dev
#   unpacks (dpkg-deb -x libc6-dev_<version>_<arch>.deb <folder>); given on
#   the command line, a relative path is taken from the folder cmake runs
#   in. Its headers, start files, libc.a and libm.a are used, and nothing
#   is fetched. THIRD-PARTY-NOTICES of a Linux archive gives the commands.
#
# ld reads the folder as its sysroot, so a linker script in it (libm.a on
# amd64) names the folder's own archives, not the build machine's.
set(GLIBC "" CACHE PATH "A folder holding your own glibc, laid out as Debian's libc6-dev unpacks, to link instead of Debian's")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GLIBC)
if(GLIBC)
  # A relative path, typed (-DGLIBC:PATH=) or not, from the folder cmake
  # runs in; kept absolute, for the compiler checks that read this file
  # again in folders of their own.
  if(NOT IS_ABSOLUTE "${GLIBC}")
    execute_process(COMMAND pwd OUTPUT_VARIABLE here OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    get_filename_component(GLIBC "${GLIBC}" ABSOLUTE BASE_DIR "${here}")
    set(GLIBC "${GLIBC}" CACHE PATH "" FORCE)
  endif()
  set(needed usr/include/stdio.h usr/lib/${triplet}/crt1.o usr/lib/${triplet}/crti.o usr/lib/${triplet}/crtn.o
             usr/lib/${triplet}/libc.a usr/lib/${triplet}/libm.a)
  # libm.a may be a linker script (amd64's is) that names the archives it
  # stands for: those are needed too.
  if(EXISTS "${GLIBC}/usr/lib/${triplet}/libm.a")
    file(READ "${GLIBC}/usr/lib/${triplet}/libm.a" head LIMIT 64)
    if(head MATCHES "^/\\* GNU ld script")
      file(STRINGS "${GLIBC}/usr/lib/${triplet}/libm.a" group REGEX "^GROUP")
      string(REGEX MATCHALL "/[^ ()]+\\.a" named "${group}")
      foreach(archive IN LISTS named)
        string(REGEX REPLACE "^/" "" archive "${archive}")
        list(APPEND needed "${archive}")
      endforeach()
    endif()
  endif()
  foreach(file IN LISTS needed)
    if(NOT EXISTS "${GLIBC}/${file}")
      message(FATAL_ERROR "GLIBC is ${GLIBC}, which holds no ${file}: give a folder laid out as Debian's "
                          "libc6-dev for ${debian_arch} unpacks")
    endif()
  endforeach()
  set(DEBIAN_LIBC "${GLIBC}")
else()
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../packaging/debian-archive libc --offline ${debian_arch}
                  OUTPUT_VARIABLE DEBIAN_LIBC OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
set(CMAKE_C_FLAGS_INIT "-isystem ${DEBIAN_LIBC}/usr/include/${triplet} -isystem ${DEBIAN_LIBC}/usr/include")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -B${DEBIAN_LIBC}/usr/lib/${triplet} -L${DEBIAN_LIBC}/usr/lib/${triplet} -Wl,--sysroot=${DEBIAN_LIBC}")

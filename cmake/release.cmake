# Makes every package of a release, and the web page, into build/release,
# with SHA256SUMS:
#
#   cmake -P cmake/release.cmake
#
# from the root of a clone (the packages go into that clone's build/release,
# wherever the command is run from). Each package comes from a fresh build with its
# release-* workflow preset. The time stamped into the packages is the last
# commit's (SOURCE_DATE_EPOCH, unless it is set already), so the same commit
# gives the same bytes, wherever and whenever it is built.
cmake_minimum_required(VERSION 3.25)
get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(release "${root}/build/release")

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY "${root}"
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed OR NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${root} is not a git clone with a commit: set SOURCE_DATE_EPOCH to the "
                        "time to stamp into the packages, in seconds since 1970")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
message(STATUS "SOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH}")

# The folders in a package are made with the permissions the umask leaves,
# so the builds run with umask 022 (rwxr-xr-x), whatever the caller's.
file(REMOVE_RECURSE "${release}")
foreach(preset release-deb release-linux-x86_64 release-linux-aarch64 release-linux-arm release-windows
               release-web)
  message(STATUS "=== ${preset}")
  execute_process(COMMAND sh -c "umask 022 && exec \"$@\"" sh
                          "${CMAKE_COMMAND}" --workflow --preset ${preset} --fresh
                  WORKING_DIRECTORY "${root}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(REMOVE_RECURSE "${release}/_CPack_Packages") # CPack's staging folders
# The web page is one file, made by the build itself.
file(GLOB page "${root}/build/release-build/web/*.html")
file(COPY ${page} DESTINATION "${release}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# SHA256SUMS, as sha256sum writes it and sha256sum -c reads it.
file(GLOB packages RELATIVE "${release}" "${release}/*")
list(SORT packages)
set(sums "")
foreach(package IN LISTS packages)
  file(SHA256 "${release}/${package}" sum)
  string(APPEND sums "${sum}  ${package}\n")
endforeach()
file(WRITE "${release}/SHA256SUMS" "${sums}")
message(STATUS "${release}:\n${sums}")

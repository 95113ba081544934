# Makes every package of a release, the web page, the source of the programs
# and (in sources/) that of the glibc linked into the static archives, into
# build/release, with SHA256SUMS:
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

# The source archive is the commit (git archive HEAD), so the packages must be
# built from exactly the commit too: a change or a new file not committed
# would be in the programs but not in their shipped source.
execute_process(COMMAND git status --porcelain --untracked-files=all WORKING_DIRECTORY "${root}"
                OUTPUT_VARIABLE changed RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${root} is not a git clone: a release is made from a commit")
elseif(changed)
  message(FATAL_ERROR "The work tree differs from the last commit (git status):\n${changed}"
                      "A release ships the commit as the programs' source, so it is made from the commit "
                      "alone: commit these changes, or stash them, and make it again.")
endif()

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
# Debian's own C libraries for the static archives, in the version that
# packaging/debian-archive chooses, fetched once per machine
# (cmake/debian-libc.cmake).
execute_process(COMMAND "${root}/packaging/debian-archive" libc amd64 arm64 armel
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE "${release}")
foreach(preset release-deb release-linux-x86_64 release-linux-aarch64 release-linux-arm release-windows)
  message(STATUS "=== ${preset}")
  execute_process(COMMAND sh -c "umask 022 && exec \"$@\"" sh
                          "${CMAKE_COMMAND}" --workflow --preset ${preset} --fresh
                  WORKING_DIRECTORY "${root}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(REMOVE_RECURSE "${release}/_CPack_Packages") # CPack's staging folders
# The project's name and version as its build wrote them (CMakeLists.txt).
set(project "${root}/build/release-build/deb/project.json")
file(READ "${project}" described)
string(JSON name GET "${described}" name)
string(JSON version GET "${described}" version)
set(top "${name}-${version}")
# The web page, one file, made with Node.js and the compiler that
# web/package-lock.json pins (npm ci --prefix web installs them); and the
# editor's page beside it, which holds that compiler too.
find_program(NODE node)
if(NOT NODE OR NOT EXISTS "${root}/web/node_modules/@yowasp/clang")
  message(FATAL_ERROR "The web page is made with Node.js 20 or later and the packages of web/package-lock.json: "
                      "install Node.js, run npm ci --prefix web, and make the release again.")
endif()
execute_process(COMMAND sh -c "umask 022 && exec \"$@\"" sh
                        "${NODE}" web/tools/make-page.mjs --ours "--project=${project}"
                        "--editor=${release}/${top}-editor.html" . "${release}/${top}.html"
                WORKING_DIRECTORY "${root}" COMMAND_ERROR_IS_FATAL ANY)

# The source of the programs, as the commit holds it, and in sources/ the
# complete Debian source of each glibc linked into the static archives (as
# their notices say; packaging/debian-archive fetches it once per machine).
execute_process(COMMAND sh -c "umask 022 && git archive --format=tar --prefix=\"$1\"/ HEAD | gzip -9n >\"$2\""
                        sh "${top}" "${release}/${top}-source.tar.gz"
                WORKING_DIRECTORY "${root}" COMMAND_ERROR_IS_FATAL ANY)
file(GLOB maps "${root}/build/release-build/linux-*/*.map")
execute_process(COMMAND "${root}/packaging/third-party" list ${maps}
                OUTPUT_VARIABLE linked COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "glibc \\(= [^)]+\\)" glibcs "${linked}")
if(NOT glibcs)
  message(FATAL_ERROR "the Linux archives' link maps name no glibc")
endif()
foreach(glibc IN LISTS glibcs)
  string(REGEX REPLACE "glibc \\(= (.+)\\)" "\\1" version "${glibc}")
  execute_process(COMMAND "${root}/packaging/debian-archive" source glibc "${version}" "${release}/sources"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Everything readable by all, as a download is, whatever the umask of the
# one who made it.
file(CHMOD_RECURSE "${release}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD "${release}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)

# SHA256SUMS, as sha256sum writes it and sha256sum -c reads it.
file(GLOB_RECURSE packages RELATIVE "${release}" "${release}/*")
list(SORT packages)
set(sums "")
foreach(package IN LISTS packages)
  file(SHA256 "${release}/${package}" sum)
  string(APPEND sums "${sum}  ${package}\n")
endforeach()
file(WRITE "${release}/SHA256SUMS" "${sums}")
file(CHMOD "${release}/SHA256SUMS" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
message(STATUS "${release}:\n${sums}")

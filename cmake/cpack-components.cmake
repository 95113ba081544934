# Read by cpack for each package it makes: the .deb carries the licence as
# its copyright file (with the changelog and lintian's overrides), every
# other package carries it as LICENSE. Each package is still one file, and
# an archive still holds one folder named after it.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL Unspecified Debian)
else()
  set(CPACK_COMPONENTS_ALL Unspecified License)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()

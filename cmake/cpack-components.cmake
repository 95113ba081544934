# Read by cpack for each package it makes: the .deb carries the licence as
# its copyright file (with the changelog and lintian's overrides), every
# other package carries it as LICENSE. The .deb is made of two components,
# grouped into one package; an archive is the whole install, which leaves the
# Debian component out, in one folder named after the archive (so each
# folder is listed once).
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL Unspecified Debian)
else()
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()

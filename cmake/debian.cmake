# What only the .deb carries, made from the project's own files:
#   debian/copyright  LICENSE in Debian's machine-readable copyright format
#   CHANGELOG.debian  CHANGELOG.md as a Debian changelog, which lintian reads
#                     in a native package (gzipped at build time)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE CHANGELOG.md)

file(READ LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)\n\n(.*[^\n])" matched "${license}")
set(holder "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" terms "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " terms "${terms}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${holder}
License: Expat
 ${terms}
")

# Each "## <version> (<day>)" section becomes an entry: its lines indented by
# two, its "- " items as "* ". The project has no mailing address; the
# signature's address is in the .invalid domain, which is never delivered.
file(READ CHANGELOG.md changelog)
string(REPLACE ";" "<semicolon>" changelog "${changelog}") # not a list separator
string(REGEX MATCHALL "\n## [^\n]+\n([^#][^\n]*\n|\n)*" sections "${changelog}")
set(entries "")
foreach(section IN LISTS sections)
  string(REGEX MATCH "^\n## ([^ ]+) \\(([^)]+)\\)\n\n*(.*[^\n])" matched "${section}")
  if(NOT matched)
    message(FATAL_ERROR "CHANGELOG.md: a section heading is not \"## <version> (<day>)\":${section}")
  endif()
  set(version "${CMAKE_MATCH_1}")
  set(day "${CMAKE_MATCH_2}")
  string(REPLACE "\n- " "\n* " body "\n${CMAKE_MATCH_3}")
  string(REPLACE "\n" "\n  " body "${body}")
  string(REPLACE "\n  \n" "\n\n" body "${body}")
  string(REPLACE "\n  \n" "\n\n" body "${body}")
  string(SUBSTRING "${body}" 1 -1 body)
  string(APPEND entries "${PROJECT_NAME} (${version}) unstable; urgency=medium\n\n${body}\n\n"
         " -- The ${PROJECT_NAME} authors <noreply@${PROJECT_NAME}.invalid>  ${day} 00:00:00 +0000\n\n")
endforeach()
string(REGEX REPLACE "\n\n$" "\n" entries "${entries}")
string(REPLACE "<semicolon>" ";" entries "${entries}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/CHANGELOG.debian "${entries}")

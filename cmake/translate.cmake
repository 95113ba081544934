# Makes the Polish manual pages and README from the English ones and the
# translations in po/pl.po, with po4a, into a folder of the build:
#
#   cmake -DSOURCE=<sources> -DDESTINATION=<folder> -DPO4A=<po4a> [-DCRLF=ON] -P translate.cmake
#
# po4a leaves out a document with a text whose translation is missing or
# out of date (fuzzy), and only says so; here that stops the build. With
# CRLF, the README gets Windows line ends and a byte-order mark (for
# Notepad, which before Windows 10 1903 reads UTF-8 without one in the
# system's code page).
file(REMOVE_RECURSE "${DESTINATION}")
file(MAKE_DIRECTORY "${DESTINATION}")
execute_process(COMMAND "${PO4A}" --no-update --srcdir "${SOURCE}" --destdir "${DESTINATION}"
                        "${SOURCE}/po/po4a.cfg"
                RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(failed)
  message(FATAL_ERROR "po4a failed:\n${said}")
endif()

# Every document the configuration names must have come out.
file(STRINGS "${SOURCE}/po/po4a.cfg" documents REGEX "^\\[type:")
set(missing "")
foreach(document IN LISTS documents)
  string(REGEX MATCH "\\$lang:([^ ]+)" matched "${document}")
  string(REPLACE "$lang" "pl" output "${CMAKE_MATCH_1}")
  if(NOT EXISTS "${DESTINATION}/${output}")
    string(APPEND missing " ${output}")
  elseif(output MATCHES "\\.md$")
    # po4a writes a blank line between the items of a list and may leave two
    # blank lines in a row; the English README has neither, so neither has
    # the Polish one.
    file(READ "${DESTINATION}/${output}" text)
    set(before "")
    while(NOT text STREQUAL before)
      set(before "${text}")
      string(REPLACE "\n\n\n" "\n\n" text "${text}")
      string(REGEX REPLACE "(\n(- |  )[^\n]*)\n\n- " "\\1\n- " text "${text}")
    endwhile()
    if(CRLF)
      string(REPLACE "\n" "\r\n" text "${text}")
      string(ASCII 239 187 191 bom)
      string(PREPEND text "${bom}")
    endif()
    file(WRITE "${DESTINATION}/${output}" "${text}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "The Polish translation is missing or out of date for:${missing}\n${said}"
    "Run 'po4a --no-translations po/po4a.cfg' at the top of the sources, translate the new "
    "texts and those marked fuzzy in po/pl.po, and remove their fuzzy marks.")
endif()

# Turns a manual page written in mdoc into man(7), as the pages are
# installed on systems whose man runs groff:
#
#   cmake -DMANDOC=<mandoc> -DPERL=<perl> -DSOURCE=<page> -DOUTPUT=<file> -P manual.cmake
#
# groff sets up an mdoc page's header and footer only at a section named
# NAME, so a translated page (NAZWA) would show neither; man(7) made by
# mandoc -Tman has them in any language. mandoc writes each letter beyond
# ASCII as \[uXXXX]; they are turned back into UTF-8, which man reads as
# it is, so that whatis and apropos show the letters too.
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND "${MANDOC}" -Tman "${SOURCE}"
                COMMAND "${PERL}" -CS -pe [=[s/\\\[u([0-9A-F]{4,5})\]/chr(hex($1))/ge]=]
                OUTPUT_FILE "${OUTPUT}" COMMAND_ERROR_IS_FATAL ANY)

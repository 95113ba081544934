# Turns a manual page written in mdoc into man(7), as the pages are
# installed on systems whose man runs groff:
#
#   cmake -DMANDOC=<mandoc> -DPERL=<perl> -DSOURCE=<page> -DOUTPUT=<file> [-DLANGUAGE=pl] -P manual.cmake
#
# groff sets up an mdoc page's header and footer only at a section named
# NAME, so a translated page (NAZWA) would show neither; man(7) made by
# mandoc -Tman has them in any language. mandoc writes each letter beyond
# ASCII as \[uXXXX]; they are turned back into UTF-8, which man reads as
# it is, so that whatis and apropos show the letters too.
#
# A Polish page (LANGUAGE pl) gets, as Debian's Polish pages have them, the
# header "Polecenia użytkownika" for "General Commands Manual", its date in
# Polish ("16 grudnia 2026"), and Polish quotation marks („…”) for the
# English ones that .Dq and .Ql give. (The page's .Dd stays in English,
# which is the form mandoc reads.)
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND "${MANDOC}" -Tman "${SOURCE}"
                COMMAND "${PERL}" -CS -pe [=[s/\\\[u([0-9A-F]{4,5})\]/chr(hex($1))/ge]=]
                OUTPUT_FILE "${OUTPUT}" COMMAND_ERROR_IS_FATAL ANY)
if(LANGUAGE STREQUAL "pl")
  execute_process(COMMAND "${PERL}" -CSD -i -pe [=[
    BEGIN {
      @english = qw(January February March April May June July August September October November December);
      @polish = ("stycznia", "lutego", "marca", "kwietnia", "maja", "czerwca", "lipca", "sierpnia",
                 "wrze\x{15B}nia", "pa\x{17A}dziernika", "listopada", "grudnia");
      @month{@english} = @polish;
    }
    if (/^\.TH /) {
      s/"(\w+) (\d+), (\d+)"/"$2 $month{$1} $3"/;
      s/"General Commands Manual"/"Polecenia u\x{17C}ytkownika"/;
    }
    s/\\\((?:lq|oq)/\x{201E}/g;
    s/\\\((?:rq|cq)/\x{201D}/g;
  ]=] "${OUTPUT}" COMMAND_ERROR_IS_FATAL ANY)
elseif(DEFINED LANGUAGE)
  message(FATAL_ERROR "manual.cmake: no rules for the language ${LANGUAGE}")
endif()

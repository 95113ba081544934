# The programs in one WebAssembly module, as toybox and BusyBox put many
# commands into one binary: one libc++ for all seven instead of one each.
# Writes multicall.cpp into the build folder, from the programs' list, and
# sets `multicall` to its path. Each <program>/main.cpp stays as it is:
#
# - first come all the headers the programs include, so that their own
#   #include lines, met again inside a namespace, are no-ops;
# - then each main.cpp inside a namespace named after its program, where its
#   main is an ordinary function and its variables are its own;
# - last, one export a program, named after it, which runs it as a process
#   runs: main, then exit, which flushes the output. The programs end with
#   status 0 (falling off the end of main, or return 0), so the export exits
#   with 0; a main.cpp that returns anything else stops the build here.
#
# The module is a reactor: its runtime calls _initialize (the constructors),
# then one export, on a fresh instance for each run (web/wasi.mjs).
set(headers "")
foreach(program IN LISTS PROGRAMS)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${program}/main.cpp)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(STRINGS ${source} lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"][^>\"]+[>\"])")
      list(APPEND headers "${CMAKE_MATCH_1}")
    elseif(line MATCHES "(^|[^A-Za-z0-9_])return([^A-Za-z0-9_][^;]*)?;" AND NOT line MATCHES "return 0;")
      message(FATAL_ERROR "${program}/main.cpp: \"${line}\": the multi-call module (cmake/multicall.cmake) "
                          "ends every program with status 0, and this one returns another")
    endif()
  endforeach()
endforeach()
list(APPEND headers "<cstdlib>")
list(REMOVE_DUPLICATES headers)
list(SORT headers)

set(text "// The programs in one module, written by cmake/multicall.cmake: do not edit.\n")
foreach(header IN LISTS headers)
  string(APPEND text "#include ${header}\n")
endforeach()
foreach(program IN LISTS PROGRAMS)
  string(APPEND text "\nnamespace ${program} {\n#include \"${program}/main.cpp\"\n}\n")
endforeach()
string(APPEND text "\nextern \"C\" {\n")
foreach(program IN LISTS PROGRAMS)
  string(APPEND text "__attribute__((export_name(\"${program}\"))) void run_${program}()\n"
                     "{\n    ${program}::main();\n    std::exit(0);\n}\n")
endforeach()
string(APPEND text "}\n")
set(multicall ${CMAKE_CURRENT_BINARY_DIR}/multicall.cpp)
file(GENERATE OUTPUT ${multicall} CONTENT "${text}")

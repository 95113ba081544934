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
#   runs: main, then exit with what main returned, which flushes the output.
#   (main returns 0 where it falls off its end, as a process's main does:
#   the line trace, cmake/line-trace.cmake, makes it so where main is an
#   ordinary function, as here.)
#
# The module is a reactor: its runtime calls _initialize (the constructors),
# then one export, on a fresh instance for each run (web/wasi.mjs).
#
# Takes PAGE_PROGRAMS, and PROGRAMS_DIR, the folder that holds them (on the
# module's include path); sets `multicall`.
set(headers "")
foreach(program IN LISTS PAGE_PROGRAMS)
  set(source ${PROGRAMS_DIR}/${program}/main.cpp)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(STRINGS ${source} lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"][^>\"]+[>\"])")
      list(APPEND headers "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()
list(APPEND headers "<cstdlib>" "<type_traits>")
list(REMOVE_DUPLICATES headers)
list(SORT headers)

set(text "// The programs in one module, written by cmake/multicall.cmake: do not edit.\n")
foreach(header IN LISTS headers)
  string(APPEND text "#include ${header}\n")
endforeach()
foreach(program IN LISTS PAGE_PROGRAMS)
  string(APPEND text "\nnamespace ${program} {\n#include \"${program}/main.cpp\"\n}\n")
endforeach()
# main() or main(argc, argv), with the program's name as argv[0].
string(APPEND text "
template <class Main> static int run(Main main, char *name)
{
    if constexpr (std::is_invocable_v<Main>) {
        return main();
    } else {
        char *arguments[] = {name, nullptr};
        return main(1, arguments);
    }
}
")
string(APPEND text "\nextern \"C\" {\n")
foreach(program IN LISTS PAGE_PROGRAMS)
  string(APPEND text "__attribute__((export_name(\"${program}\"))) void run_${program}()\n"
                     "{\n    static char name[] = \"${program}\";\n    std::exit(run(${program}::main, name));\n}\n")
endforeach()
string(APPEND text "}\n")
set(multicall ${CMAKE_CURRENT_BINARY_DIR}/multicall.cpp)
file(GENERATE OUTPUT ${multicall} CONTENT "${text}")
# A program's main is an ordinary function here, and may fall off its end,
# as main may: defined, and not warned of, in this unit alone.
set_property(SOURCE ${multicall} APPEND PROPERTY COMPILE_OPTIONS -fno-strict-return -Wno-return-type)

# The line trace of the WebAssembly programs: the web page shows a program's
# source beside its screen, with the line it is on, the calls it is in with
# their variables, and its program-wide variables, step by step. The
# programs' sources stay as they are:
#
# - trace/line_trace.cpp, a pass plugin for the clang that builds the module,
#   puts calls to the trace where each function of each main.cpp starts, at
#   each line and where it returns, and writes the lines, the functions and
#   the variables (name and type, from the debug information) to
#   <module>.lines.json;
# - trace/step.cpp, linked in, passes each call on to the runtime;
# - web/trace-table.mjs adds each program's source: <module>.trace.json,
#   beside the module, which web/run.mjs and the page read.
#
# The plugin is built here for the machine that builds, against the LLVM of
# that clang (Debian: llvm-<version>-dev), and again whenever that LLVM or
# that clang changes: this file, run as a script at each build, keeps their
# checksums in a file the plugin depends on, rewritten only when they differ.
if(CMAKE_SCRIPT_MODE_FILE) # -DIDENTITY=<file> -DFILES=<files>
  set(sums "")
  foreach(file IN LISTS FILES)
    file(SHA256 ${file} sum)
    string(APPEND sums "${sum}  ${file}\n")
  endforeach()
  set(old "")
  if(EXISTS ${IDENTITY})
    file(READ ${IDENTITY} old)
  endif()
  if(NOT old STREQUAL sums)
    file(WRITE ${IDENTITY} "${sums}")
  endif()
  return()
endif()

string(REGEX MATCH "^[0-9]+" clang_major "${CMAKE_CXX_COMPILER_VERSION}")
find_program(LLVM_CONFIG NAMES llvm-config-${clang_major} llvm-config REQUIRED)
execute_process(COMMAND ${LLVM_CONFIG} --version --includedir --cxxflags --link-shared --libfiles
                OUTPUT_VARIABLE llvm OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" llvm "${llvm}")
list(GET llvm 0 llvm_version)
list(GET llvm 1 llvm_include)
list(GET llvm 2 llvm_flags)
list(GET llvm 3 llvm_library)
if(NOT llvm_version MATCHES "^${clang_major}\\.")
  message(FATAL_ERROR "The line trace's plugin must be built against the LLVM of clang ${CMAKE_CXX_COMPILER_VERSION}, "
                      "but ${LLVM_CONFIG} is LLVM ${llvm_version} (Debian: install llvm-${clang_major}-dev)")
endif()
# The LLVM headers' own warnings are not ours: -isystem, and only its macros.
string(REGEX MATCHALL "-D[^ ]+|-fno-exceptions|-fno-rtti" llvm_flags "${llvm_flags}")
set(werror "")
if(CMAKE_COMPILE_WARNING_AS_ERROR)
  set(werror -Werror)
endif()

set(plugin ${CMAKE_CURRENT_BINARY_DIR}/line_trace.so)
set(llvm_identity ${CMAKE_CURRENT_BINARY_DIR}/line_trace.llvm)
file(REAL_PATH ${llvm_library} llvm_library)
file(REAL_PATH ${CMAKE_CXX_COMPILER} clang_program)
add_custom_target(llvm_identity
  COMMAND ${CMAKE_COMMAND} -DIDENTITY=${llvm_identity} "-DFILES=${llvm_library};${clang_program}"
          -P ${CMAKE_CURRENT_LIST_FILE}
  BYPRODUCTS ${llvm_identity} VERBATIM)
add_custom_command(OUTPUT ${plugin}
  COMMAND ${CMAKE_CXX_COMPILER} -shared -fPIC -O2 -std=c++17 -Wall -Wextra -Wpedantic ${werror}
          -isystem ${llvm_include} ${llvm_flags} ${CMAKE_CURRENT_SOURCE_DIR}/trace/line_trace.cpp -o ${plugin}
  DEPENDS trace/line_trace.cpp ${llvm_identity} VERBATIM)
add_custom_target(line_trace DEPENDS ${plugin})
add_dependencies(line_trace llvm_identity)

set(lines ${CMAKE_CURRENT_BINARY_DIR}/${MODULE}.lines.json)
set_property(SOURCE ${multicall} APPEND PROPERTY COMPILE_OPTIONS
  # -fplugin loads it early enough for its -mllvm option, -fpass-plugin runs it
  -g -fplugin=${plugin} -fpass-plugin=${plugin} -mllvm -line-trace-output=${lines})
set_property(SOURCE ${multicall} APPEND PROPERTY OBJECT_DEPENDS ${plugin})
target_sources(${MODULE} PRIVATE trace/step.cpp)
add_dependencies(${MODULE} line_trace)

set(trace_table ${CMAKE_CURRENT_BINARY_DIR}/${MODULE}.trace.json)
add_custom_command(TARGET ${MODULE} POST_BUILD
  COMMAND ${NODE} web/trace-table.mjs ${lines} ${trace_table} ${PROGRAMS_DIR} ${PAGE_PROGRAMS}
  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} VERBATIM)

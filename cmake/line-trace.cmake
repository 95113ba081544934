# The line trace of the WebAssembly programs: the web page shows a program's
# source beside its screen, with the line it is on and its variables, step by
# step. The programs' sources stay as they are:
#
# - trace/line_trace.cpp, a pass plugin for the clang that builds the module,
#   puts a call to trace_line(line) before each line of each main.cpp, and
#   writes the lines and the program-wide variables (name and type, from the
#   debug information) to <module>.lines.json;
# - trace/step.cpp, linked in, passes each call on to the runtime;
# - web/trace-table.mjs adds each variable's address, from the linker's map,
#   and each program's source: <module>.trace.json, beside the module, which
#   web/run.mjs and the page read.
#
# The plugin is built here for the machine that builds, against the LLVM of
# that clang (Debian: llvm-<version>-dev).
string(REGEX MATCH "^[0-9]+" clang_major "${CMAKE_CXX_COMPILER_VERSION}")
find_program(LLVM_CONFIG NAMES llvm-config-${clang_major} llvm-config REQUIRED)
execute_process(COMMAND ${LLVM_CONFIG} --version --includedir --cxxflags
                OUTPUT_VARIABLE llvm OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" llvm "${llvm}")
list(GET llvm 0 llvm_version)
list(GET llvm 1 llvm_include)
list(GET llvm 2 llvm_flags)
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
add_custom_command(OUTPUT ${plugin}
  COMMAND ${CMAKE_CXX_COMPILER} -shared -fPIC -O2 -std=c++17 -Wall -Wextra -Wpedantic ${werror}
          -isystem ${llvm_include} ${llvm_flags} ${CMAKE_CURRENT_SOURCE_DIR}/trace/line_trace.cpp -o ${plugin}
  DEPENDS trace/line_trace.cpp VERBATIM)
add_custom_target(line_trace DEPENDS ${plugin})

set(lines ${CMAKE_CURRENT_BINARY_DIR}/${MODULE}.lines.json)
set_property(SOURCE ${multicall} APPEND PROPERTY COMPILE_OPTIONS
  # -fplugin loads it early enough for its -mllvm option, -fpass-plugin runs it
  -g -fplugin=${plugin} -fpass-plugin=${plugin} -mllvm -line-trace-output=${lines})
set_property(SOURCE ${multicall} APPEND PROPERTY OBJECT_DEPENDS ${plugin})
target_sources(${MODULE} PRIVATE trace/step.cpp)
add_dependencies(${MODULE} line_trace)

set(trace_table ${CMAKE_CURRENT_BINARY_DIR}/${MODULE}.trace.json)
add_custom_command(TARGET ${MODULE} POST_BUILD
  COMMAND ${NODE} web/trace-table.mjs ${lines} $<TARGET_FILE:${MODULE}>.map ${trace_table} ${PROGRAMS}
  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} VERBATIM)

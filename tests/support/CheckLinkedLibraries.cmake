# Fails when PROGRAM loads a shared library whose name matches FORBIDDEN.
#   cmake -DPROGRAM=<file> -DFORBIDDEN=<regex> -P CheckLinkedLibraries.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE libraries RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed: ${status}")
endif()
string(REGEX MATCHALL "[^\n]*(${FORBIDDEN})[^\n]*" found "${libraries}")
if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "${PROGRAM} loads libraries it must not:\n${found}")
endif()
message(STATUS "${PROGRAM} loads none of ${FORBIDDEN}")

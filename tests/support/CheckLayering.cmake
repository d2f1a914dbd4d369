# Fails when a folder of the source tree includes a folder above it.
#   cmake -DSOURCES=<src> -P CheckLayering.cmake
# Each folder may include itself and the layers below it (those it builds on,
# and what they build on in turn), nothing else;
# an include that climbs out of its folder ("../") is refused too.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCES)
  message(FATAL_ERROR "CheckLayering.cmake needs -DSOURCES=<folder>")
endif()

# The layers and what each builds on: the build's own list.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Layers.cmake)
brakkafell_layer_names(layers)
foreach(layer IN LISTS layers)
  brakkafell_layers_below(${layer} below_${layer})
endforeach()

set(faults "")
file(GLOB_RECURSE files RELATIVE ${SOURCES} ${SOURCES}/*.h ${SOURCES}/*.cpp)
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder "${file}")
  if(NOT folder IN_LIST layers)
    string(APPEND faults "  ${file} lies in no known layer\n")
    continue()
  endif()
  file(STRINGS ${SOURCES}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    string(REGEX MATCH "^[^/]+" target "${included}")
    if(included MATCHES "\\.\\./" OR NOT included MATCHES "/")
      string(APPEND faults "  ${file} includes ${included} (not as <folder>/<file>)\n")
    elseif(NOT target STREQUAL folder AND NOT target IN_LIST below_${folder})
      string(APPEND faults "  ${file} includes ${included}\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes of a folder above the includer's:\n${faults}")
endif()
list(LENGTH files count)
message(STATUS "${count} files, every include from its own folder or one below")

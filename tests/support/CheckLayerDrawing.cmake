# Fails unless the docs draw the layers as cmake/Layers.cmake lists them:
# exactly one of README.md and docs/*.md holds the drawing the list gives.
#   cmake -DROOT=<source tree> -P CheckLayerDrawing.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayerDrawing.cmake needs -DROOT=<source tree>")
endif()
include(${ROOT}/cmake/Layers.cmake)
brakkafell_layer_drawing(drawing)
set(fenced "```\n${drawing}```\n")

file(GLOB pages ${ROOT}/README.md ${ROOT}/docs/*.md)
set(holders "")
foreach(page IN LISTS pages)
  file(READ ${page} text)
  string(FIND "${text}" "${fenced}" at)
  if(at GREATER_EQUAL 0)
    file(RELATIVE_PATH name ${ROOT} ${page})
    list(APPEND holders ${name})
  endif()
endforeach()
list(LENGTH holders count)
if(NOT count EQUAL 1)
  message(NOTICE "As cmake/Layers.cmake draws the layers:\n${fenced}")
  message(FATAL_ERROR "The layers' drawing above should stand in one page of README.md and "
                      "docs/*.md; found in ${count} (${holders})")
endif()
message(STATUS "${holders} draws the layers as cmake/Layers.cmake lists them")

# The layers of src/, from the bottom up: each folder, then after a colon the
# layers it builds on directly. The one list of them: src/CMakeLists.txt links
# each layer's library to the layers it builds on, the layering test lets a
# folder include those and what they build on in turn, and the code layout's
# drawing in the docs is this list drawn (brakkafell_layer_drawing).
set(BRAKKAFELL_LAYERS
  geometry
  sound
  pace
  draw:geometry
  terrain:draw
  combatants:draw,sound
  world:terrain,combatants
  computer:world
  replay:world
  network:replay
  hud:world
  camera:world
  options:computer
  seats:computer,replay,network
  shell:seats,options,replay,hud,camera,pace
  window:shell
  game:window)

# The folders, bottom up, into <out>.
function(brakkafell_layer_names out)
  set(names "")
  foreach(entry IN LISTS BRAKKAFELL_LAYERS)
    string(REGEX REPLACE ":.*" "" name "${entry}")
    list(APPEND names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# The layers <folder> builds on directly, into <out>; an unknown folder is an
# error.
function(brakkafell_layer_builds_on folder out)
  foreach(entry IN LISTS BRAKKAFELL_LAYERS)
    string(REGEX REPLACE ":.*" "" name "${entry}")
    if(name STREQUAL folder)
      set(builds "")
      if(entry MATCHES ":(.*)")
        string(REPLACE "," ";" builds "${CMAKE_MATCH_1}")
      endif()
      set(${out} ${builds} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${folder} is not a layer of cmake/Layers.cmake")
endfunction()

# Every layer below <folder>: what it builds on, and what those build on in
# turn, into <out>.
function(brakkafell_layers_below folder out)
  brakkafell_layer_builds_on(${folder} builds)
  set(below ${builds})
  foreach(layer IN LISTS builds)
    brakkafell_layers_below(${layer} deeper)
    list(APPEND below ${deeper})
  endforeach()
  list(REMOVE_DUPLICATES below)
  set(${out} ${below} PARENT_SCOPE)
endfunction()

# The list drawn as the docs show it, top layer first, into <out>.
function(brakkafell_layer_drawing out)
  brakkafell_layer_names(names)
  list(REVERSE names)
  set(drawing "")
  foreach(name IN LISTS names)
    brakkafell_layer_builds_on(${name} builds)
    if(builds)
      string(LENGTH "${name}" length)
      math(EXPR pad "12 - ${length}")
      string(REPEAT " " ${pad} spaces)
      list(JOIN builds ", " joined)
      string(APPEND drawing "${name}${spaces}on ${joined}\n")
    else()
      string(APPEND drawing "${name}\n")
    endif()
  endforeach()
  set(${out} "${drawing}" PARENT_SCOPE)
endfunction()

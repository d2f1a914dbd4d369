# Fails when a folder of the source tree includes a folder above it.
#   cmake -DSOURCES=<src> -P CheckLayering.cmake
# Each folder may include itself and the folders listed for it, nothing else;
# an include that climbs out of its folder ("../") is refused too.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCES)
  message(FATAL_ERROR "CheckLayering.cmake needs -DSOURCES=<folder>")
endif()

set(below_geometry "")
set(below_sound "")
set(below_pace "")
set(below_draw geometry)
set(below_terrain geometry draw)
set(below_combatants geometry sound draw)
set(below_world geometry sound draw terrain combatants)
set(below_computer geometry sound draw terrain combatants world)
set(below_replay geometry sound draw terrain combatants world)
set(below_hud geometry sound draw terrain combatants world)
set(below_options "")
set(below_camera geometry sound draw terrain combatants world)
set(below_seats geometry sound draw terrain combatants world computer replay)
set(below_shell geometry sound pace draw terrain combatants world computer replay hud camera options
    seats)
set(below_window geometry sound pace draw terrain combatants world computer replay hud camera
    options seats shell)
set(below_game geometry sound pace draw terrain combatants world computer replay hud camera
    options seats shell window)
set(layers geometry sound pace draw terrain combatants world computer replay hud camera options
    seats shell window game)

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

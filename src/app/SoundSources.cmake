# Sources of the sound-cue layer are added to brakkafell_core here, with the
# cues themselves: assets/<NAME>.wav, embedded as byte arrays at build time.
set(BRAKKAFELL_SOUND_NAMES
  CONGRATS1 CONGRATS2 CONGRATS3 CONGRATS4 FUSE_OUT PEACE1 PEACE2 PEACE3
  POWER_DOWN POWER_UP TANK_HIT TERRAIN_HIT TURRET_MOVE)
set(brakkafell_sound_waves "")
foreach(name IN LISTS BRAKKAFELL_SOUND_NAMES)
  list(APPEND brakkafell_sound_waves ${PROJECT_SOURCE_DIR}/assets/${name}.wav)
endforeach()
string(REPLACE ";" "|" brakkafell_sound_wave_arg "${brakkafell_sound_waves}")

set(brakkafell_sound_script ${PROJECT_SOURCE_DIR}/tools/sounds/EmbedSounds.cmake)
set(brakkafell_sound_data ${CMAKE_CURRENT_BINARY_DIR}/SoundAssetData.cpp)
set(brakkafell_sound_stamp ${CMAKE_CURRENT_BINARY_DIR}/SoundAssetData.stamp)
# The stamp is always rewritten; the source only when its content changed.
add_custom_command(
  OUTPUT ${brakkafell_sound_stamp}
  BYPRODUCTS ${brakkafell_sound_data}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${brakkafell_sound_data}
          -DWAVES=${brakkafell_sound_wave_arg} -P ${brakkafell_sound_script}
  COMMAND ${CMAKE_COMMAND} -E touch ${brakkafell_sound_stamp}
  DEPENDS ${brakkafell_sound_waves} ${brakkafell_sound_script}
  COMMENT "Embedding the sound cues"
  VERBATIM)
add_custom_target(brakkafell_sound_data DEPENDS ${brakkafell_sound_stamp})
add_dependencies(brakkafell_core brakkafell_sound_data)

target_sources(brakkafell_core PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/SoundAssets.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SoundCue.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SoundPlayer.cpp
  ${brakkafell_sound_data})

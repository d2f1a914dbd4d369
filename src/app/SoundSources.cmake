# Sources of the sound-cue layer are added to brakkafell_core here.
target_sources(brakkafell_core PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/SoundCue.cpp)

# Tests of the sound-cue layer. They load no GL, so leak checking stays fully on.
brakkafell_add_test(sound_cue_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundCueTest.cpp)
brakkafell_add_test(sound_player_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundPlayerTest.cpp)
brakkafell_add_test(sound_assets_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundAssetsTest.cpp)
brakkafell_add_test(sound_synthesizer_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundSynthesizerTest.cpp
  LIBRARIES brakkafell_sound_synth)
target_compile_definitions(sound_synthesizer_test PRIVATE
  BRAKKAFELL_ASSET_DIR="${PROJECT_SOURCE_DIR}/assets")

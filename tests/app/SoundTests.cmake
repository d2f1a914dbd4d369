# Tests of the sound-cue layer. They load no GL, so leak checking stays fully on.
brakkafell_add_test(sound_cue_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundCueTest.cpp)
brakkafell_add_test(sound_player_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundPlayerTest.cpp)
brakkafell_add_test(sound_assets_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundAssetsTest.cpp)
brakkafell_add_test(sound_synthesizer_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundSynthesizerTest.cpp
  LIBRARIES brakkafell_sound_synth)
target_compile_definitions(sound_synthesizer_test PRIVATE
  BRAKKAFELL_ASSET_DIR="${PROJECT_SOURCE_DIR}/assets")

# The sound layer on real sound servers, each started by the test itself.
# Timing is what they check: they run alone.
brakkafell_add_test(sound_server_test SERIAL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundServerTest.cpp
  LIBRARIES ALSA::ALSA)
target_compile_definitions(sound_server_test PRIVATE
  BRAKKAFELL_SOUND_SERVER_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/SoundServer.sh"
  BRAKKAFELL_PIPEWIRE_ALSA_PLUGIN="${PROJECT_BINARY_DIR}/pipewire-alsa/libasound_module_pcm_pipewire.so")

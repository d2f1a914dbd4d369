# Tests of the sound-cue layer. They load no GL, so leak checking stays fully on.
brakkafell_add_test(sound_cue_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SoundCueTest.cpp)

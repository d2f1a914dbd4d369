# Tests of the application shell are added here.
brakkafell_add_test(help_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/HelpTest.cpp)
brakkafell_add_test(window_system_messages_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowSystemMessagesTest.cpp)
brakkafell_add_test(game_loop_test GL SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameLoopTest.cpp)
brakkafell_add_test(controls_test GL SOURCES ${CMAKE_CURRENT_LIST_DIR}/ControlsTest.cpp)

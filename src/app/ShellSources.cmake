# Sources of the application shell are added to brakkafell_core here.
target_sources(brakkafell_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameLoop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Help.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowSystemMessages.cpp)

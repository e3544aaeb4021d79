# Nobody sees the saver: the display-state seam and the Windows messages it reads, the held timer,
# and the suspended player on a clock moved by hand.
brisolet_test(platform_display_state_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DisplayStateTest.cpp
  LIBS brisolet_platform)
brisolet_test(platform_media_suspend_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MediaSuspendTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MediaFixtures.cpp
  LIBS brisolet_platform brisolet_fake_media Qt6::Test)
# The X11 sources on a real X server; tests/e2e/power_e2e.sh runs it under an Xvfb of its own (case
# x_sources), so it is not filed with the offscreen tests above.
if(NOT WIN32)
  add_executable(platform_display_state_on_x ${CMAKE_CURRENT_LIST_DIR}/DisplayStateOnX.cpp)
  target_link_libraries(platform_display_state_on_x PRIVATE brisolet_flags brisolet_platform
    brisolet_qt_test_main GTest::gtest ${XCB_LIBRARY})
endif()

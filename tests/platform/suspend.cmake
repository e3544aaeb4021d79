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

# The video picture's own painting: a frame stretched into the window's backing store.
brisolet_test(platform_video_view_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VideoViewTest.cpp
  LIBS brisolet_platform Qt6::Test)

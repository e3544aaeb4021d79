# The video picture's own painting: a frame stretched into the window's backing store.
brisolet_test(platform_video_view_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VideoViewTest.cpp
  LIBS brisolet_platform Qt6::Test)
# The back end's frames stretched a few rows at a time, against the whole frame stretched.
brisolet_test(platform_media_stretch_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MediaStretchTest.cpp
  LIBS brisolet_platform brisolet_fake_media Qt6::Test)

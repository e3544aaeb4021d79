# The video view as an output: a frame converted straight into the window's backing store, black
# until the first frame, only the part on the window converted.
brisolet_test(platform_video_view_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VideoViewTest.cpp
  LIBS brisolet_platform Qt6::Test)
# The module's converter: a frame stretched a few rows at a time, and a part of it, against the
# whole frame stretched.
brisolet_test(platform_media_stretch_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MediaStretchTest.cpp
  LIBS brisolet_platform brisolet_fake_media Qt6::Test)
# One player feeding several outputs: the real module's frames on two outputs of different sizes,
# and outputs attached and detached on the fake back end.
brisolet_test(platform_video_output_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/VideoOutputTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MediaFixtures.cpp
  LIBS brisolet_platform brisolet_fake_media Qt6::Test)

# The media player and picture loading. The player's tests make their videos with ffmpeg and play
# them through GStreamer on the offscreen platform; no display is needed.
brisolet_test(platform_media_player_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MediaPlayerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MediaFixtures.cpp
  LIBS brisolet_platform Qt6::Test)
# Its own process: it checks that a player that was never opened has not loaded the media stack.
brisolet_test(platform_media_lazy_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MediaLazyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MediaFixtures.cpp
  LIBS brisolet_platform Qt6::Test)
brisolet_test(platform_picture_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PictureTest.cpp
  LIBS brisolet_platform Qt6::Test)

# The media player and picture loading. The player's tests make their videos with ffmpeg and play
# them through the real back end (FFmpeg's libraries) on the offscreen platform; no display is
# needed.
brisolet_test(platform_media_player_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MediaPlayerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MediaFixtures.cpp
  LIBS brisolet_platform brisolet_fake_media Qt6::Test)
# The loop point: how each playback ends and the replay starts.
brisolet_test(platform_media_loop_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MediaLoopTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MediaFixtures.cpp
  LIBS brisolet_platform brisolet_fake_media Qt6::Test)
# Its own process: it checks that a player that was never opened has not loaded the media stack.
brisolet_test(platform_media_lazy_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MediaLazyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MediaFixtures.cpp
  LIBS brisolet_platform Qt6::Test)
# Finding and loading the player's module (platform/media), with a module of another build made here.
if(TARGET brisolet_media)
  add_library(media_module_without_entry MODULE ${CMAKE_CURRENT_LIST_DIR}/MediaModuleWithoutEntry.cpp)
  target_link_libraries(media_module_without_entry PRIVATE brisolet_flags)
  brisolet_test(platform_media_module_test GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MediaModuleTest.cpp
    LIBS brisolet_platform)
  target_compile_definitions(platform_media_module_test PRIVATE
    BRISOLET_TEST_MEDIA_MODULE_DIR="$<TARGET_FILE_DIR:brisolet_media>"
    BRISOLET_TEST_MODULE_WITHOUT_ENTRY="$<TARGET_FILE:media_module_without_entry>")
  add_dependencies(platform_media_module_test media_module_without_entry)
  # The module's Open against its deadline, on the real module.
  brisolet_test(platform_media_open_deadline_test GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MediaOpenDeadlineTest.cpp
    LIBS brisolet_platform brisolet_fake_media)
  target_compile_definitions(platform_media_open_deadline_test PRIVATE
    BRISOLET_TEST_MEDIA_MODULE_DIR="$<TARGET_FILE_DIR:brisolet_media>")
endif()
# A player that finds no module: the program is not told where the build tree keeps it.
brisolet_test(platform_media_unavailable_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MediaUnavailableTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MediaFixtures.cpp
  LIBS brisolet_platform)
brisolet_test(platform_picture_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PictureTest.cpp
  LIBS brisolet_platform Qt6::Test)
# The player's pacing and loop on a clock moved by hand, with a back end that decodes nothing.
brisolet_test(platform_media_pacing_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MediaPacingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MediaFixtures.cpp
  LIBS brisolet_platform brisolet_fake_media Qt6::Test)
# Damaged AVIs of each codec through the real back end: a clear error or a playback that ends.
brisolet_test(platform_media_damaged_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MediaDamagedTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MediaFixtures.cpp
  LIBS brisolet_platform Qt6::Test)

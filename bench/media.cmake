# Video playback CPU: the player painting a 640 x 480, 25 fps video stretched to 800 x 600, against
# ffmpeg's bare decode of the same file on one thread (ratio); Open and a re-open in ms; peak RSS.
add_executable(media_playback_bench ${CMAKE_CURRENT_LIST_DIR}/media_playback_bench.cpp)
target_link_libraries(media_playback_bench PRIVATE brisolet_flags brisolet_platform Qt6::Widgets Qt6::Test
  benchmark::benchmark)

# A design's folder of 10,000 entries: its listing and its first round, against a bare readdir.
if(NOT WIN32)
  add_executable(folder_listing_bench ${CMAKE_CURRENT_LIST_DIR}/folder_listing_bench.cpp)
  target_link_libraries(folder_listing_bench PRIVATE brisolet_flags brisolet_design benchmark::benchmark)
endif()

# The saver window with a folder of 10,000 entries: its show to the first picture drawn, and the
# GUI thread's longest hold meanwhile, against the listing alone and an idle window's floor.
if(NOT WIN32 AND TARGET brisolet_saver)
  add_executable(folder_saver_bench ${CMAKE_CURRENT_LIST_DIR}/folder_saver_bench.cpp)
  target_link_libraries(folder_saver_bench PRIVATE brisolet_flags brisolet_saver)
endif()

# The saver window's benchmarks; bench/run-saver-bench.sh runs them under Xvfb together with the
# references they are measured against, and prints the ratios.
if(TARGET brisolet_saver)
  add_executable(saver_image_tick_bench ${CMAKE_CURRENT_LIST_DIR}/saver_image_tick_bench.cpp)
  target_link_libraries(saver_image_tick_bench PRIVATE brisolet_flags brisolet_saver ${XCB_LIBRARY})
  add_executable(saver_timer_bench ${CMAKE_CURRENT_LIST_DIR}/saver_timer_bench.cpp)
  target_link_libraries(saver_timer_bench PRIVATE brisolet_flags brisolet_platform)
  add_executable(saver_screen_probe ${CMAKE_CURRENT_LIST_DIR}/saver_screen_probe.cpp)
  target_link_libraries(saver_screen_probe PRIVATE brisolet_flags ${XCB_LIBRARY})
  # The video saver with Screens 1 on one monitor and on two (bench/screens-bench.sh).
  add_executable(saver_screens_bench ${CMAKE_CURRENT_LIST_DIR}/saver_screens_bench.cpp)
  target_link_libraries(saver_screens_bench PRIVATE brisolet_flags brisolet_saver)
  add_executable(saver_put_floor ${CMAKE_CURRENT_LIST_DIR}/saver_put_floor.cpp)
  target_link_libraries(saver_put_floor PRIVATE brisolet_flags ${XCB_LIBRARY} ${XCB_SHM_LIBRARY})
endif()

# The saver's start-up step by step, and without the designer's forms (bench/run-saver-bench.sh (f)).
if(TARGET brisolet_designer AND TARGET brisolet_saver)
  add_executable(saver_startup_parts ${CMAKE_CURRENT_LIST_DIR}/saver_startup_parts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FirstPaintProbe.cpp ${CMAKE_CURRENT_LIST_DIR}/FirstPaintProbe.h)
  target_link_libraries(saver_startup_parts PRIVATE brisolet_flags brisolet_designer brisolet_saver)
endif()

# Start-up of "brisolet /s" to its first painted frame, and its peak memory, against a bare Qt
# full-screen window in the same run (ratios; aim at most 1.3 for both).
add_executable(bare_window ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp)
target_link_libraries(bare_window PRIVATE brisolet_flags Qt6::Widgets)

add_executable(shell_startup_bench ${CMAKE_CURRENT_LIST_DIR}/shell_startup_bench.cpp)
target_link_libraries(shell_startup_bench PRIVATE brisolet_flags benchmark::benchmark)
target_compile_definitions(shell_startup_bench PRIVATE
  BRISOLET_PATH="$<TARGET_FILE:brisolet_first_paint>" BARE_WINDOW_PATH="$<TARGET_FILE:bare_window>")
add_dependencies(shell_startup_bench brisolet_first_paint bare_window)

# The program as the benchmark starts it: the same main() and forms, with the first-paint probe on
# each presented form. The installed program carries no probe.
add_executable(brisolet_first_paint ${PROJECT_SOURCE_DIR}/app/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirstPaintProbe.cpp ${CMAKE_CURRENT_LIST_DIR}/FirstPaintProbe.h)
target_link_libraries(brisolet_first_paint PRIVATE brisolet_flags brisolet_designer brisolet_saver)
target_compile_definitions(brisolet_first_paint PRIVATE BRISOLET_FIRST_PAINT_PROBE
  BRISOLET_VERSION="${PROJECT_VERSION}")

# The whole process as a daemon starting the saver meets it: the real program and the bare window,
# started by fork and exec on an Xvfb of the benchmark's own, watched by the benchmark as an X client
# of its own (first paint, exit after SIGTERM, the X server's CPU).
if(NOT WIN32)
  add_executable(saver_process_bench ${CMAKE_CURRENT_LIST_DIR}/saver_process_bench.cpp)
  target_link_libraries(saver_process_bench PRIVATE brisolet_flags ${XCB_LIBRARY})
  add_dependencies(saver_process_bench brisolet bare_window)
endif()

# Start-up of "brisolet /s" to its first painted frame, and its peak memory, against a bare Qt
# full-screen window in the same run (ratios; aim at most 1.3 for both).
add_executable(bare_window ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp)
target_link_libraries(bare_window PRIVATE brisolet_flags Qt6::Widgets)

add_executable(shell_startup_bench ${CMAKE_CURRENT_LIST_DIR}/shell_startup_bench.cpp)
target_link_libraries(shell_startup_bench PRIVATE brisolet_flags benchmark::benchmark)
target_compile_definitions(shell_startup_bench PRIVATE
  BRISOLET_PATH="$<TARGET_FILE:brisolet>" BARE_WINDOW_PATH="$<TARGET_FILE:bare_window>")
add_dependencies(shell_startup_bench brisolet bare_window)

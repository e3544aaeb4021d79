# The settings store's reads and write on the settings file, small and large.
add_executable(design_store_bench ${CMAKE_CURRENT_LIST_DIR}/store_bench.cpp)
target_link_libraries(design_store_bench PRIVATE brisolet_flags brisolet_design benchmark::benchmark)

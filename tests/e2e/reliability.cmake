# The whole program under faults and on damaged inputs: the built brisolet under an Xvfb of each
# case's own (tests/e2e/reliability_e2e.sh), and the designer's OK write in a loop of its own that
# the cases kill, run two at a time, and check value by value (tests/e2e/ReliabilityStoreWriter.cpp).
add_executable(brisolet_e2e_store_writer ${CMAKE_CURRENT_LIST_DIR}/ReliabilityStoreWriter.cpp)
target_link_libraries(brisolet_e2e_store_writer PRIVATE brisolet_flags brisolet_design)

# The driver holds the table of cases; configure runs again when it changes.
set(reliability_driver ${CMAKE_CURRENT_LIST_DIR}/reliability_e2e.sh)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${reliability_driver})
execute_process(COMMAND bash ${reliability_driver} --list
  OUTPUT_VARIABLE reliability_cases OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" reliability_cases "${reliability_cases}")
foreach(case IN LISTS reliability_cases)
  add_test(NAME e2e_reliability_${case}
    COMMAND ${reliability_driver} ${case} $<TARGET_FILE:brisolet> $<TARGET_FILE:brisolet_e2e_store_writer>)
  set_tests_properties(e2e_reliability_${case} PROPERTIES LABELS e2e TIMEOUT 180 SKIP_RETURN_CODE 77)
endforeach()

# Signals and the module search: each signal sent to the real program in each mode, early (as soon as
# it has begun) and once its window is up, with the exit status it must end with; pipes nobody reads;
# the module search's environment variable. These cases also need the stand-in host window
# (modes.cmake) and a library that stands for a module of another build.
add_library(brisolet_e2e_module_mark MODULE ${CMAKE_CURRENT_LIST_DIR}/ReliabilityModuleMark.cpp)
target_link_libraries(brisolet_e2e_module_mark PRIVATE brisolet_flags)
execute_process(COMMAND bash ${reliability_driver} --list-signals
  OUTPUT_VARIABLE reliability_signal_cases OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" reliability_signal_cases "${reliability_signal_cases}")
foreach(case IN LISTS reliability_signal_cases)
  add_test(NAME e2e_reliability_${case}
    COMMAND ${reliability_driver} ${case} $<TARGET_FILE:brisolet> $<TARGET_FILE:brisolet_e2e_store_writer>
      $<TARGET_FILE:brisolet_e2e_xhost> $<TARGET_FILE:brisolet_e2e_module_mark>)
  set_tests_properties(e2e_reliability_${case} PROPERTIES LABELS e2e TIMEOUT 180)
endforeach()

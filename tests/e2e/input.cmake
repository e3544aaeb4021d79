# The saver's hold on the keyboard: after an error box at start-up, keys typed while another
# program's window has the X focus end the saver (tests/e2e/input_e2e.sh).
foreach(case keys_after_start_error_box)
  add_test(NAME e2e_input_${case}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/input_e2e.sh ${case} $<TARGET_FILE:brisolet>
      $<TARGET_FILE:brisolet_e2e_xhost>)
  set_tests_properties(e2e_input_${case} PROPERTIES LABELS e2e TIMEOUT 120)
endforeach()

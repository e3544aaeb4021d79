# What a new user meets end to end (tests/e2e/newuser_e2e.sh): a design whose picture has gone, in
# the designer, the saver and a host's window; and the alert inside a real window manager's frame
# (openbox).
set(newuser_e2e_cases
  designer_over_a_lost_picture
  saver_over_a_lost_picture
  host_over_a_lost_picture
  preview_over_a_lost_picture
  designer_over_a_damaged_store
  alert_in_a_window_manager_frame
)
foreach(case IN LISTS newuser_e2e_cases)
  add_test(NAME e2e_newuser_${case}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/newuser_e2e.sh ${case} $<TARGET_FILE:brisolet>
      $<TARGET_FILE:brisolet_e2e_xhost>)
  set_tests_properties(e2e_newuser_${case} PROPERTIES LABELS e2e TIMEOUT 120)
endforeach()

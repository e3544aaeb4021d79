# The program's modes end to end (saver, preview, designer, the host's modes, help, exit statuses,
# signals): the built brisolet under an Xvfb of each test's own, driven by xdotool and checked by
# xwininfo and screenshots (tests/e2e/modes_e2e.sh).
add_executable(brisolet_e2e_xhost ${CMAKE_CURRENT_LIST_DIR}/StandInHost.cpp)
target_link_libraries(brisolet_e2e_xhost PRIVATE brisolet_flags ${XCB_LIBRARY})

set(modes_e2e_cases
  saver_covers_screen_black
  saver_ends_on_key
  saver_ends_on_mouse_button
  saver_mouse_threshold
  saver_mouse_threshold_high
  saver_ends_when_another_window_takes_focus
  designer_is_hidden_in_saver_mode
  designer_cancel_keeps_settings
  designer_ok_writes_settings
  designer_owned_by_window
  designer_owned_by_active_window
  preview_draws_into_host_window
  preview_follows_host_size
  preview_ends_with_host_window
  host_window_id_draws_and_ends_on_sigterm
  host_env_window_draws
  host_root_ends_on_sigterm
  password_change_ends
  help_and_usage
  missing_window_status_1
  no_display
  saver_stuck_ends_within_a_second_of_sigterm
  host_stuck_ends_at_the_second_sigterm
  damaged_settings_saver
  damaged_settings_preview
  damaged_settings_config
  damaged_settings_none
)
foreach(case IN LISTS modes_e2e_cases)
  add_test(NAME e2e_modes_${case}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/modes_e2e.sh ${case}
      $<TARGET_FILE:brisolet> $<TARGET_FILE:brisolet_e2e_xhost>)
  set_tests_properties(e2e_modes_${case} PROPERTIES LABELS e2e TIMEOUT 120
    ENVIRONMENT BRISOLET_VERSION=${PROJECT_VERSION})
endforeach()

# Several monitors and scaled screens end to end: the built brisolet under an Xvfb of each case's own
# whose screen tests/e2e/DisplaysMonitors.cpp cuts into monitors (plugged in and out while the saver
# runs), two host windows side by side, and QT_SCALE_FACTOR; checked by screenshots pixel by pixel
# (tests/e2e/displays_e2e.sh).
add_executable(brisolet_e2e_monitors ${CMAKE_CURRENT_LIST_DIR}/DisplaysMonitors.cpp)
target_link_libraries(brisolet_e2e_monitors PRIVATE brisolet_flags ${XCB_LIBRARY})

set(displays_e2e_cases
  qt_sees_each_monitor
  xinerama_heads_show_one_screen
  design_on_primary_others_black
  design_on_primary_at_the_right
  key_ends_with_two_monitors
  click_over_second_monitor_ends
  move_over_second_monitor_ends
  activation_moving_to_a_cover_keeps_running
  covers_follow_monitors_plugged_in_and_out
  two_host_windows_side_by_side
  saver_in_device_pixels_at_scale_2
  saver_in_device_pixels_at_scale_1_5
  host_window_in_device_pixels_at_scale_2
  preview_in_device_pixels_at_scale_2
  designer_pages_at_scale_1_5
  designer_pages_at_scale_2
)
foreach(case IN LISTS displays_e2e_cases)
  add_test(NAME e2e_displays_${case}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/displays_e2e.sh ${case}
      $<TARGET_FILE:brisolet> $<TARGET_FILE:brisolet_e2e_monitors> $<TARGET_FILE:brisolet_e2e_xhost>
      $<TARGET_FILE:brisolet_e2e_screens>)
  set_tests_properties(e2e_displays_${case} PROPERTIES LABELS e2e TIMEOUT 120)
endforeach()
add_executable(brisolet_e2e_screens ${CMAKE_CURRENT_LIST_DIR}/DisplaysScreens.cpp)
target_link_libraries(brisolet_e2e_screens PRIVATE brisolet_flags Qt6::Gui)

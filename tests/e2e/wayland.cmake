# The saver on a Wayland desktop, under weston's headless and X11 back ends (tests/e2e/wayland_e2e.sh).
foreach(case saver_covers_the_output saver_at_a_corner saver_covers_two_outputs saver_on_each_output
    saver_video_on_each_output saver_across_outputs saver_folder_on_each_output
    saver_folder_video_across_outputs
    saver_found_by_its_socket x_only_modes designer_with_an_owner)
  add_test(NAME e2e_wayland_${case}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/wayland_e2e.sh ${case} $<TARGET_FILE:brisolet>)
  set_tests_properties(e2e_wayland_${case} PROPERTIES LABELS e2e TIMEOUT 120)
endforeach()

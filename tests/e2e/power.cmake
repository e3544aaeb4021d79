# The saver that nobody sees costs nothing, and keeps no display awake: covered by another
# program's window, its host's window unmapped, stopped and continued by its host, and the X
# server's own saver settings untouched (tests/e2e/power_e2e.sh). The X client they drive is
# tests/e2e/PowerWindows.cpp; the host's window is the modes' stand-in (StandInHost.cpp).
add_executable(brisolet_e2e_power_windows ${CMAKE_CURRENT_LIST_DIR}/PowerWindows.cpp)
target_link_libraries(brisolet_e2e_power_windows PRIVATE brisolet_flags ${XCB_LIBRARY})
set(power_module "")
if(TARGET brisolet_media)
  set(power_module $<TARGET_FILE:brisolet_media>)
endif()
set(power_x_tests "")
if(TARGET platform_display_state_on_x)
  set(power_x_tests $<TARGET_FILE:platform_display_state_on_x>)
endif()
foreach(case covered_saver_sleeps covered_image_saver_sleeps host_window_unmapped_sleeps stopped_and_continued_plays_on
    own_window_unmapped_ends no_request_keeps_the_display_awake x_sources
    wayland_output_asleep display_powered_down)
  add_test(NAME e2e_power_${case}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/power_e2e.sh ${case} $<TARGET_FILE:brisolet>
      $<TARGET_FILE:brisolet_e2e_xhost> $<TARGET_FILE:brisolet_e2e_power_windows> "${power_module}"
      "${power_x_tests}")
  set_tests_properties(e2e_power_${case} PROPERTIES LABELS e2e TIMEOUT 120 SKIP_RETURN_CODE 77)
endforeach()

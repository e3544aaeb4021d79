# The saver window end to end: the built brisolet as "/s" under an Xvfb of each case's own, on a
# settings file, pictures and videos that tests/e2e/saver_e2e.sh makes, checked by screenshots; one
# case draws into the stand-in host window of the modes' cases (brisolet_e2e_xhost), and one runs
# the tests of the saver's direct way to the screen on that X server (saver_direct_put_on_x).
set(saver_e2e_cases
  image_at_anchor
  image_floats
  image_floats_within_margin
  image_floats_beyond_margin
  image_in_host_window
  video_plays_and_loops
  video_shown_again_when_uncovered
  video_floats
  video_shown_small
  video_missing
  no_settings
  preview_banner_in_host
  direct_put_on_x
)
# The tests of the direct way exist where X11 is.
set(saver_direct_put_tests "")
if(NOT WIN32)
  set(saver_direct_put_tests $<TARGET_FILE:saver_direct_put_on_x>)
endif()
foreach(case IN LISTS saver_e2e_cases)
  add_test(NAME e2e_saver_${case}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/saver_e2e.sh ${case} $<TARGET_FILE:brisolet>
      $<TARGET_FILE:brisolet_e2e_xhost> ${saver_direct_put_tests})
  set_tests_properties(e2e_saver_${case} PROPERTIES LABELS e2e TIMEOUT 120)
endforeach()

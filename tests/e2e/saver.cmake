# The saver window end to end: the built brisolet as "/s" under an Xvfb of each case's own, on a
# settings file, pictures and videos that tests/e2e/saver_e2e.sh makes, checked by screenshots.
set(saver_e2e_cases
  image_at_anchor
  image_floats
  video_plays_and_loops
  video_missing
  no_settings
)
foreach(case IN LISTS saver_e2e_cases)
  add_test(NAME e2e_saver_${case}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/saver_e2e.sh ${case} $<TARGET_FILE:brisolet>)
  set_tests_properties(e2e_saver_${case} PROPERTIES LABELS e2e TIMEOUT 120)
endforeach()

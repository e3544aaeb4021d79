# The design's Screens and Fit in the saver end to end: the built brisolet as "/s" under an Xvfb of
# each case's own, two RandR monitors of different sizes cut by brisolet_e2e_monitors (from
# displays.cmake) or one screen of a case's shape, checked by screenshots pixel by pixel
# (tests/e2e/screens_e2e.sh); the designer's Fit page on the two monitors refreshes
# docs/designer-fit-two.png.
set(screens_e2e_cases
  screens0_design_on_primary
  screens1_bitmap_on_each
  screens1_video_on_each
  screens1_follows_monitors
  screens1_video_follows_monitors
  fit_page_two_monitors
  screens1_bitmap_under_root
  screens2_one_design_across
  screens2_follows_monitors
  fit_bitmap_on_16_9
  fit_video_on_5_4
  fit_bitmap_on_portrait
  fit_video_on_21_9
)
foreach(case IN LISTS screens_e2e_cases)
  add_test(NAME e2e_screens_${case}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/screens_e2e.sh ${case} $<TARGET_FILE:brisolet>
      $<TARGET_FILE:brisolet_e2e_monitors> ${PROJECT_SOURCE_DIR}/docs)
  set_tests_properties(e2e_screens_${case} PROPERTIES LABELS e2e TIMEOUT 120)
endforeach()

# The designer dialog end to end: the built brisolet under an Xvfb of each case's own, driven with
# xdotool at the controls' places, checked by the settings file and by screenshots
# (tests/e2e/designer_e2e.sh). The page screenshots case also refreshes docs/designer-<page>.png, the
# banner case docs/designer-information-back.png, the Fit page's cases docs/designer-fit.png and
# docs/designer-fit-folder.png.
set(designer_e2e_cases
  ok_click_writes_values
  video_through_file_dialog
  image_through_file_dialog
  page_screenshots
  information_page_one_banner
  fit_page_screenshot
  fit_page_folder_screenshot
)
foreach(case IN LISTS designer_e2e_cases)
  add_test(NAME e2e_designer_${case}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/designer_e2e.sh ${case} $<TARGET_FILE:brisolet> ${PROJECT_SOURCE_DIR}/docs)
  set_tests_properties(e2e_designer_${case} PROPERTIES LABELS e2e TIMEOUT 120)
endforeach()

# User journeys end to end: from a first start with no settings, through the designer's pages, the
# real file dialogs and OK, to the running saver; and a design kept in a file and brought back
# (tests/e2e/journeys_e2e.sh). Checked by screenshots and by the files left behind.
set(journeys_e2e_cases
  first_run_image_floats
  first_run_video_loops
  design_file_round_trip
)
foreach(case IN LISTS journeys_e2e_cases)
  add_test(NAME e2e_journeys_${case}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/journeys_e2e.sh ${case} $<TARGET_FILE:brisolet>)
  set_tests_properties(e2e_journeys_${case} PROPERTIES LABELS e2e TIMEOUT 180)
endforeach()

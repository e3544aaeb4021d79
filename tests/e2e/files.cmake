# Design files end to end: the built brisolet under an Xvfb of each case's own, the real save and
# open dialogs typed into with xdotool, checked by the files written and by screenshots
# (tests/e2e/files_e2e.sh).
set(files_e2e_cases
  save_then_load_in_a_fresh_designer
  foreign_file_shows_the_alert
  damaged_file_is_refused_whole
  save_asks_before_replacing_and_adds_the_extension
  open_takes_only_a_file_that_exists
)
foreach(case IN LISTS files_e2e_cases)
  add_test(NAME e2e_files_${case}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/files_e2e.sh ${case} $<TARGET_FILE:brisolet>)
  set_tests_properties(e2e_files_${case} PROPERTIES LABELS e2e TIMEOUT 120)
endforeach()

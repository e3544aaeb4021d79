# The pictures of the README, each taken by an end-to-end case that checks what it shows
# (tests/e2e/docs_e2e.sh): the designer with a video and with a picture loaded, and the saver full
# screen. Each writes its picture into docs/ (tests/e2e/docs_e2e.sh says when). And the exit
# statuses that the README and the manual page give, against the program.
set(docs_e2e_cases
  video_loaded
  image_loaded
  saver_full_screen
  exit_status
)
foreach(case IN LISTS docs_e2e_cases)
  add_test(NAME e2e_docs_${case}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/docs_e2e.sh ${case} $<TARGET_FILE:brisolet> ${PROJECT_SOURCE_DIR}/docs)
  set_tests_properties(e2e_docs_${case} PROPERTIES LABELS e2e TIMEOUT 120)
endforeach()

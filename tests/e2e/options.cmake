# The saver's own options: --design FILE.bri, --fps, --anchor, --effect, --screens and --fit, and
# those the host's settings dialog writes (tests/e2e/options_e2e.sh).
foreach(case design_file_on_root design_file_unusable fps anchor_and_effect screens_and_fit option_errors
    host_dialog_options)
  add_test(NAME e2e_options_${case}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/options_e2e.sh ${case} $<TARGET_FILE:brisolet>)
  set_tests_properties(e2e_options_${case} PROPERTIES LABELS e2e TIMEOUT 120)
endforeach()

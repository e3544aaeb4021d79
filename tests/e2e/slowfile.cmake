# The whole program with its video on a share that stopped answering: a regular file on a FUSE
# file system of the case's own (tests/e2e/stalled_share.py) whose reads never come back; the
# saver and the designer must not wait with it (tests/e2e/slowfile_e2e.sh). Root and /dev/fuse
# are needed; without them the cases are skipped.
set(slowfile_driver ${CMAKE_CURRENT_LIST_DIR}/slowfile_e2e.sh)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${slowfile_driver})
execute_process(COMMAND bash ${slowfile_driver} --list
  OUTPUT_VARIABLE slowfile_cases OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" slowfile_cases "${slowfile_cases}")
foreach(case IN LISTS slowfile_cases)
  add_test(NAME e2e_slowfile_${case} COMMAND ${slowfile_driver} ${case} $<TARGET_FILE:brisolet>)
  set_tests_properties(e2e_slowfile_${case} PROPERTIES LABELS e2e TIMEOUT 120 SKIP_RETURN_CODE 77)
endforeach()

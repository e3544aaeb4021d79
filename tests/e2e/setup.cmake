# The run half of the set-up (tools/setup.sh --run) against what building the program took in this
# build (tests/e2e/setup_e2e.sh): the headers, the libraries and the tools, each from a package that
# the run half brings. Once is enough: not in the sanitizer build.
if(CMAKE_GENERATOR MATCHES "Ninja" AND NOT CMAKE_CROSSCOMPILING AND NOT WIN32 AND NOT BRISOLET_SANITIZE)
  add_test(NAME setup_run_half
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/setup_e2e.sh ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  set_tests_properties(setup_run_half PROPERTIES LABELS setup TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()

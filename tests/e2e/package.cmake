# The Debian package made from this build by CPack (tests/e2e/package_e2e.sh): its files, its
# dependencies and its checks by Debian's own tools, and the X screen savers' settings program
# listing and previewing Brisolet from the package's files. A sanitizer build is not packaged.
if(NOT BRISOLET_SANITIZE AND NOT WIN32)
  foreach(case deb host)
    add_test(NAME package_${case}
      COMMAND ${CMAKE_CURRENT_LIST_DIR}/package_e2e.sh ${case} ${CMAKE_BINARY_DIR}
        ${PROJECT_SOURCE_DIR}/README.md)
    # Both run CPack on this build folder, which its install step must have to itself.
    set_tests_properties(package_${case} PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77
      RESOURCE_LOCK brisolet_cpack)
  endforeach()
  set_tests_properties(package_deb PROPERTIES LABELS package)
  set_tests_properties(package_host PROPERTIES LABELS "package;e2e")
endif()

# The saver showing a design's folder end to end (tests/e2e/folder_e2e.sh): the real program under
# an Xvfb of each case's own, the middle of the screen watched about every millisecond by
# brisolet_e2e_pixel_watch (tests/e2e/FolderPixelWatch.cpp). X11 only.
if(NOT WIN32)
  add_executable(brisolet_e2e_pixel_watch ${CMAKE_CURRENT_LIST_DIR}/FolderPixelWatch.cpp)
  target_link_libraries(brisolet_e2e_pixel_watch PRIVATE brisolet_flags ${XCB_LIBRARY})
  set(folder_driver ${CMAKE_CURRENT_LIST_DIR}/folder_e2e.sh)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${folder_driver})
  execute_process(COMMAND bash ${folder_driver} --list
    OUTPUT_VARIABLE folder_cases OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" folder_cases "${folder_cases}")
  foreach(case IN LISTS folder_cases)
    add_test(NAME e2e_folder_${case}
      COMMAND ${folder_driver} ${case} $<TARGET_FILE:brisolet> $<TARGET_FILE:brisolet_e2e_pixel_watch>)
    set_tests_properties(e2e_folder_${case} PROPERTIES LABELS e2e TIMEOUT 180)
  endforeach()
endif()

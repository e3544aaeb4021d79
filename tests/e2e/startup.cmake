# The saver's start as the X server sees it (tests/e2e/startup_e2e.sh): how many times the whole
# screen is drawn from the map of the saver's window until a host's SIGTERM, watched by an X client
# of its own (tests/e2e/StartDraws.cpp).
if(NOT WIN32)
  add_executable(brisolet_e2e_start_draws ${CMAKE_CURRENT_LIST_DIR}/StartDraws.cpp)
  target_link_libraries(brisolet_e2e_start_draws PRIVATE brisolet_flags ${XCB_LIBRARY})
  set(startup_e2e_cases
    first_run_draws_the_screen_once
    image_design_draws_the_screen_once
    two_monitors_each_drawn_once
  )
  foreach(case IN LISTS startup_e2e_cases)
    add_test(NAME e2e_startup_${case}
      COMMAND ${CMAKE_CURRENT_LIST_DIR}/startup_e2e.sh ${case} $<TARGET_FILE:brisolet>
        $<TARGET_FILE:brisolet_e2e_start_draws> $<TARGET_FILE:brisolet_e2e_monitors>)
    set_tests_properties(e2e_startup_${case} PROPERTIES LABELS e2e TIMEOUT 120)
  endforeach()
endif()

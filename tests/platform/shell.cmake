# The application shell and the screen-saver framework: command line, filing and dispatch, form
# bases, the application object and the timer, on real widgets offscreen.
brisolet_test(platform_shell_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ShellCommandLineTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShellDispatchTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShellFormTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShellSignalsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShellTimerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShellFakes.h
  LIBS brisolet_platform)

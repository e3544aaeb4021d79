# The screen-saver framework: command line, the choice of platform, filing and dispatch, form bases,
# the application object, the termination signals and the timer, on real widgets offscreen.
brisolet_test(platform_framework_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DispatchTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlatformChoiceTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FormTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TerminationSignalsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScrTimerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MapExposureTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcessEndTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FrameworkFakes.h
  LIBS brisolet_platform)

# The saver window while nobody can see it: its DisplayState driven by the test.
brisolet_test(saver_suspend_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SaverSuspendTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaverFixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaverFixtures.h
  LIBS brisolet_saver brisolet_fake_media)

# The Fit page (TScreensPage), its folder controls and its picture of the monitors on real widgets offscreen.
brisolet_test(designer_screenspage_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ScreensPageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FolderControlsTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/MediaFixtures.cpp
  LIBS brisolet_designer brisolet_fake_media Qt6::Test)

# The File page and the alert on real widgets offscreen, with real files and videos.
brisolet_test(designer_filepage_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FilePageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AllertFormTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/MediaFixtures.cpp
  LIBS brisolet_designer brisolet_fake_media Qt6::Test)

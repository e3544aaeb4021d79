# A design's folder: the folder show on its own (listing, order, rounds, pictures on a fake clock),
# and the saver window showing a folder's videos (on the fake back end) and pictures in turn.
brisolet_test(saver_folder_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FolderShowTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaverFolderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaverFixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaverFixtures.h
  LIBS brisolet_saver brisolet_fake_media)
# The same on two monitors (Qt's offscreen platform given two screens, TwoMonitors.json).
add_executable(saver_folder_screens_test ${CMAKE_CURRENT_LIST_DIR}/SaverFolderScreensTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SaverFixtures.cpp ${CMAKE_CURRENT_LIST_DIR}/SaverFixtures.h)
target_link_libraries(saver_folder_screens_test PRIVATE brisolet_flags brisolet_saver brisolet_fake_media
  brisolet_qt_test_main GTest::gtest GTest::gmock)
gtest_discover_tests(saver_folder_screens_test
  TEST_PREFIX "saver_folder_screens_test."
  NO_PRETTY_VALUES
  DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/TwoMonitors.json"
    TIMEOUT 300)

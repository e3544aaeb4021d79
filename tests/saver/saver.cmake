# The saver window and the preview window on real widgets, offscreen, checked by reading back what
# they put on the screen. The fixtures make their bitmaps with QImage and their videos with ffmpeg.
brisolet_test(saver_form_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SaverFormTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaverOptionsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaverFixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaverFixtures.h
  LIBS brisolet_saver brisolet_fake_media)
brisolet_test(saver_preview_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PreviewFormTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaverFixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaverFixtures.h
  LIBS brisolet_saver)

# The direct way to the screen, and the image saver's drawing through it, on a real X server; tests/e2e/saver_e2e.sh runs it under an Xvfb of
# its own (case direct_put_on_x), so it is not filed with the offscreen tests above.
if(NOT WIN32)
  add_executable(saver_direct_put_on_x ${CMAKE_CURRENT_LIST_DIR}/DirectPutOnX.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageCanvasOnX.cpp ${CMAKE_CURRENT_LIST_DIR}/XWindowPixels.h)
  target_link_libraries(saver_direct_put_on_x PRIVATE brisolet_flags brisolet_saver brisolet_qt_test_main
                        GTest::gtest ${XCB_LIBRARY})
endif()
# The saver run by the controller while its video's Open is held (a back end that waits for the test).
brisolet_test(saver_open_held_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SaverOpenHeldTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaverFixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaverFixtures.h
  LIBS brisolet_saver brisolet_fake_media)
# The saver window on two monitors: Qt's offscreen platform given two screens (TwoMonitors.json).
add_executable(saver_screens_test ${CMAKE_CURRENT_LIST_DIR}/SaverScreensTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SaverFixtures.cpp ${CMAKE_CURRENT_LIST_DIR}/SaverFixtures.h)
target_link_libraries(saver_screens_test PRIVATE brisolet_flags brisolet_saver brisolet_fake_media
  brisolet_qt_test_main GTest::gtest GTest::gmock)
gtest_discover_tests(saver_screens_test
  TEST_PREFIX "saver_screens_test."
  NO_PRETTY_VALUES
  DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/TwoMonitors.json"
    TIMEOUT 300)

# Several monitors: where the saver's covers go, and the covers on two offscreen screens with the
# input over them (DisplaysTestMain.cpp gives Qt's offscreen platform two screens).
add_executable(platform_displays_test
  ${CMAKE_CURRENT_LIST_DIR}/DisplaysTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DisplaysCoversTest.cpp)
target_link_libraries(platform_displays_test PRIVATE
  brisolet_flags brisolet_platform brisolet_qt_test_support Qt6::Test GTest::gtest GTest::gmock)
gtest_discover_tests(platform_displays_test
  TEST_PREFIX "platform_displays_test."
  DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 300)

# The real designer dialog on a scaled screen: every caption fits at QT_SCALE_FACTOR 1.5 and 2
# (Qt's offscreen platform honours the factor), each factor a ctest case of its own.
add_executable(platform_displays_hidpi_test ${CMAKE_CURRENT_LIST_DIR}/DisplaysHiDpiTest.cpp)
target_link_libraries(platform_displays_hidpi_test PRIVATE
  brisolet_flags brisolet_designer brisolet_qt_test_main Qt6::Test GTest::gtest GTest::gmock)
set_target_properties(platform_displays_hidpi_test PROPERTIES
  AUTOUIC ON AUTOUIC_SEARCH_PATHS ${PROJECT_SOURCE_DIR}/forms)
foreach(factor 1.5 2)
  string(REPLACE "." "_" tag "${factor}")
  gtest_discover_tests(platform_displays_hidpi_test
    TEST_PREFIX "platform_displays_hidpi_test.x${tag}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_SCALE_FACTOR=${factor}" TIMEOUT 300)
endforeach()

# Several monitors: where the saver's covers go, and the covers on two offscreen screens with the
# input over them (DisplaysTestMain.cpp gives Qt's offscreen platform two screens).
add_executable(platform_displays_test
  ${CMAKE_CURRENT_LIST_DIR}/DisplaysTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DisplaysCoversTest.cpp)
target_link_libraries(platform_displays_test PRIVATE
  brisolet_flags brisolet_platform Qt6::Test GTest::gtest GTest::gmock)
gtest_discover_tests(platform_displays_test
  TEST_PREFIX "platform_displays_test."
  DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 300)

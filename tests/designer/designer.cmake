# The designer dialog on real widgets offscreen: its form description, and the dialog's behaviour.
brisolet_test(designer_layout_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LayoutTest.cpp
  LIBS brisolet_designer Qt6::Test)
set_target_properties(designer_layout_test PROPERTIES
  AUTOUIC ON AUTOUIC_SEARCH_PATHS ${PROJECT_SOURCE_DIR}/forms)

brisolet_test(designer_dialog_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FrameTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VideoPageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImagePageTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/MediaFixtures.cpp
  LIBS brisolet_designer brisolet_fake_media Qt6::Test)

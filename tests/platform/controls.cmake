# The dialog's controls and the event rules the forms' handlers rely on, on real widgets offscreen.
brisolet_test(platform_controls_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ClassicStyleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlEventsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpDownTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HintsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileDialogsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScrGeneralTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PanelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LabelTest.cpp
  LIBS brisolet_platform Qt6::Test)

# The Effects page on real widgets offscreen.
brisolet_test(designer_effects_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EffectsPageTest.cpp
  LIBS brisolet_designer Qt6::Test)

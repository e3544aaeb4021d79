# The saver window and the preview window on real widgets, offscreen, checked by reading back what
# they put on the screen. The fixtures make their bitmaps with QImage and their videos with ffmpeg.
brisolet_test(saver_form_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SaverFormTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaverFixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaverFixtures.h
  LIBS brisolet_saver)
brisolet_test(saver_preview_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PreviewFormTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaverFixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaverFixtures.h
  LIBS brisolet_saver)

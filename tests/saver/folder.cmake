# A design's folder: the folder show on its own (listing, order, rounds, pictures on a fake clock),
# and the saver window showing a folder's videos (on the fake back end) and pictures in turn.
brisolet_test(saver_folder_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FolderShowTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaverFolderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaverFixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaverFixtures.h
  LIBS brisolet_saver brisolet_fake_media)

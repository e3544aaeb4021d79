# One INTERFACE target carries the language level and the warnings for every target of the project.
add_library(brisolet_flags INTERFACE)
target_compile_features(brisolet_flags INTERFACE cxx_std_20)
target_compile_options(brisolet_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor)
target_compile_definitions(brisolet_flags INTERFACE QT_NO_CAST_FROM_ASCII)
# On Windows a program or module that links Qt (whose Qt6::Core says so, see CMakeLists.txt) takes the
# compiler's runtime from its DLLs (libstdc++-6, libgcc_s_seh-1, libwinpthread-1), as Qt's own DLLs
# do, so that one C++ runtime and one heap serve the whole process. The others link the runtime
# statically and run under Wine, or on a bare Windows, with no DLL beside them.
if(WIN32)
  target_link_options(brisolet_flags INTERFACE
    $<$<NOT:$<BOOL:$<TARGET_PROPERTY:BRISOLET_SHARED_RUNTIME>>>:-static>)
endif()
if(BRISOLET_WERROR)
  target_compile_options(brisolet_flags INTERFACE -Werror)
endif()
if(BRISOLET_SANITIZE)
  target_compile_options(brisolet_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(brisolet_flags INTERFACE -fsanitize=address,undefined)
endif()

# brisolet_test(<name> SOURCES ... LIBS ... [GUI]) builds one GoogleTest program and files each of its
# cases with ctest. GUI tests run on Qt's offscreen platform unless the caller's environment says
# otherwise.
function(brisolet_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE brisolet_flags ${T_LIBS} GTest::gtest GTest::gmock)
  set(env "")
  if(T_GUI)
    target_link_libraries(${name} PRIVATE brisolet_qt_test_main)
    set(env "QT_QPA_PLATFORM=offscreen")
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()

# brisolet_library(<name> LIBS ... [UI]) makes the static library of one source folder from every
# .cpp and .h in it. UI lets uic find the folder's forms in forms/.
#
# A library exports its own headers and nothing else: they are linked into a folder of the build
# tree of its own (include/<name>/<folder>/), which is its include path and that of everything that
# links it. So a file sees the headers of its own folder and of the libraries it links, by their
# path from the source root ("platform/controls/Panel.h"), and an include against the arrows fails
# to build.
function(brisolet_library name)
  cmake_parse_arguments(L "UI" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(exported ${CMAKE_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${exported})
  file(MAKE_DIRECTORY ${exported}/${folder})
  foreach(header IN LISTS headers)
    get_filename_component(file_name ${header} NAME)
    file(CREATE_LINK ${header} ${exported}/${folder}/${file_name} SYMBOLIC COPY_ON_ERROR)
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${exported})
  target_link_libraries(${name} PUBLIC brisolet_flags ${L_LIBS})
  if(L_UI)
    set_target_properties(${name} PROPERTIES AUTOUIC ON AUTOUIC_SEARCH_PATHS ${PROJECT_SOURCE_DIR}/forms)
  endif()
endfunction()

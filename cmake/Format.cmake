# `cmake --build BUILD --target format` formats every C++ source of the project with the root
# .clang-format; `format-check` only reports the files that differ (and fails when one does).
find_program(CLANG_FORMAT NAMES clang-format clang-format-14)
if(CLANG_FORMAT)
  file(GLOB_RECURSE format_sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/app/*.h
    ${PROJECT_SOURCE_DIR}/bench/*.cpp ${PROJECT_SOURCE_DIR}/bench/*.h
    ${PROJECT_SOURCE_DIR}/design/*.cpp ${PROJECT_SOURCE_DIR}/design/*.h
    ${PROJECT_SOURCE_DIR}/designer/*.cpp ${PROJECT_SOURCE_DIR}/designer/*.h
    ${PROJECT_SOURCE_DIR}/forms/*.cpp ${PROJECT_SOURCE_DIR}/forms/*.h
    ${PROJECT_SOURCE_DIR}/motion/*.cpp ${PROJECT_SOURCE_DIR}/motion/*.h
    ${PROJECT_SOURCE_DIR}/platform/*.cpp ${PROJECT_SOURCE_DIR}/platform/*.h
    ${PROJECT_SOURCE_DIR}/saver/*.cpp ${PROJECT_SOURCE_DIR}/saver/*.h
    ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h ${PROJECT_SOURCE_DIR}/tests/*.c)
  add_custom_target(format
    COMMAND ${CLANG_FORMAT} -i --style=file ${format_sources}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Formatting the sources with .clang-format")
  add_custom_target(format-check
    COMMAND ${CLANG_FORMAT} --dry-run -Werror --style=file ${format_sources}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Checking the sources against .clang-format")
endif()

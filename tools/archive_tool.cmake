# kelvaro_archive: packs, lists and extracts asset archives; its key defaults to the game's.
add_executable(kelvaro_archive ${CMAKE_CURRENT_LIST_DIR}/archive_tool.cpp)
target_link_libraries(kelvaro_archive PRIVATE kelvaro_platform)
target_compile_definitions(kelvaro_archive PRIVATE KELVARO_ARCHIVE_KEY="${KELVARO_ARCHIVE_KEY}")
set_target_properties(kelvaro_archive PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KELVARO_RUN_DIR})

# fuzz_topten: arbitrary bytes as the settings file through the INI reader and the top-ten row
# reader, and back through the writer. These need Qt Core (only Core: no window, no store), so
# the two readers are compiled here rather than taken from their libraries; the line reader
# under the INI reader is plain C++ and comes from its own.
find_package(Qt6 REQUIRED COMPONENTS Core)
add_executable(fuzz_topten ${CMAKE_CURRENT_LIST_DIR}/fuzz_topten.cpp
  ${PROJECT_SOURCE_DIR}/platform/IniText.cpp
  ${PROJECT_SOURCE_DIR}/topten/TopTenRow.cpp)
zobrak_include_folders(fuzz_topten PRIVATE platform topten)
target_link_libraries(fuzz_topten PRIVATE Qt6::Core zobrak_ini_lines zobrak_fuzzer)

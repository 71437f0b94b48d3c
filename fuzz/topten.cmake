# fuzz_topten: arbitrary bytes as the settings file through the INI reader and the top-ten row
# reader, and back through the writer. These need Qt Core (only Core: no window, no store).
if(ZOBRAK_FUZZ_ONLY)
  find_package(Qt6 QUIET COMPONENTS Core)
endif()
if(ZOBRAK_FUZZ_ONLY AND TARGET Qt6::Core)
  add_executable(fuzz_topten ${CMAKE_CURRENT_LIST_DIR}/fuzz_topten.cpp
    ${PROJECT_SOURCE_DIR}/platform/IniText.cpp
    ${PROJECT_SOURCE_DIR}/topten/TopTenRow.cpp)
  target_include_directories(fuzz_topten PRIVATE ${PROJECT_SOURCE_DIR}/platform
                                                 ${PROJECT_SOURCE_DIR}/topten)
  target_link_libraries(fuzz_topten PRIVATE Qt6::Core)
  target_compile_options(fuzz_topten PRIVATE -fsanitize=fuzzer,address,undefined
                                             -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(fuzz_topten PRIVATE -fsanitize=fuzzer,address,undefined)
endif()

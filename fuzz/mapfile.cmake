# fuzz_mapfile: arbitrary bytes as a map file through the map-file reader (from a file) and the
# board build.
add_executable(fuzz_mapfile ${CMAKE_CURRENT_LIST_DIR}/fuzz_mapfile.cpp)
target_link_libraries(fuzz_mapfile PRIVATE zobrak_core zobrak_fuzzer)

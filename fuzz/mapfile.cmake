# fuzz_mapfile: arbitrary bytes as a map file through the map-file reader (from a file) and the
# board build.
if(ZOBRAK_FUZZ_ONLY AND TARGET zobrak_rules AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_mapfile
    ${PROJECT_SOURCE_DIR}/game/MapFileFuzz.cpp
    ${PROJECT_SOURCE_DIR}/game/MapFile.cpp)
  target_include_directories(fuzz_mapfile PRIVATE ${PROJECT_SOURCE_DIR}/game)
  target_compile_options(fuzz_mapfile PRIVATE -fsanitize=fuzzer,address,undefined
                                              -fno-sanitize-recover=all
                                              -fno-omit-frame-pointer)
  target_link_options(fuzz_mapfile PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_mapfile PRIVATE zobrak_rules)
endif()

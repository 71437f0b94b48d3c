# fuzz_rules: level strings and key, undo, Play and timer sequences against the rules core.
add_executable(fuzz_rules ${CMAKE_CURRENT_LIST_DIR}/fuzz_rules.cpp)
target_link_libraries(fuzz_rules PRIVATE zobrak_core zobrak_fuzzer)

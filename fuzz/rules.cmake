# fuzz_rules: level strings and key, undo, Play and timer sequences against the rules core.
if(ZOBRAK_FUZZ_ONLY)
  add_executable(fuzz_rules ${CMAKE_CURRENT_LIST_DIR}/fuzz_rules.cpp)
  target_link_libraries(fuzz_rules PRIVATE zobrak_rules)
  target_compile_options(fuzz_rules PRIVATE -fsanitize=fuzzer,address,undefined
                                            -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(fuzz_rules PRIVATE -fsanitize=fuzzer,address,undefined)
endif()

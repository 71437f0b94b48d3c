# The rules core: plain C++ with no Qt, so that it also builds in the fuzz-only configuration.
add_library(zobrak_rules STATIC ${CMAKE_CURRENT_SOURCE_DIR}/Game.cpp)
target_include_directories(zobrak_rules PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_features(zobrak_rules PUBLIC cxx_std_20)

if(ZOBRAK_FUZZ_ONLY)
  # Instrument the core too, so that libFuzzer sees its coverage and the sanitizers its code.
  target_compile_options(zobrak_rules PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                              -fno-sanitize-recover=all -fno-omit-frame-pointer)
else()
  add_executable(rules_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/rules_board_tests.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/rules_move_tests.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/rules_undo_tests.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/rules_clock_tests.cpp)
  target_link_libraries(rules_tests PRIVATE zobrak_rules GTest::gtest_main)
  zobrak_add_test(rules_tests)
endif()

# bench_rules: a step, a push, an undo and a board build of the rules core.
add_executable(bench_rules ${CMAKE_CURRENT_LIST_DIR}/bench_rules.cpp)
target_link_libraries(bench_rules PRIVATE zobrak_core benchmark::benchmark_main)

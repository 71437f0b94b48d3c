# bench_topten: loading the top ten from a large settings file, and saving it over the debris
# that killed saves leave (an empty QSettings lock, .rmlock files, a half-written temporary).
add_executable(bench_topten ${CMAKE_CURRENT_LIST_DIR}/bench_topten.cpp)
target_link_libraries(bench_topten PRIVATE zobrak_topten benchmark::benchmark_main)

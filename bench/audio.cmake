# bench_audio: the mixer's render speed with music and an effect, PlaySound's call time, the
# delay to an effect's first sample, and InitMusic after the first.
add_executable(bench_audio ${CMAKE_CURRENT_LIST_DIR}/bench_audio.cpp)
target_link_libraries(bench_audio PRIVATE zobrak_audio zobrak_assets benchmark::benchmark Qt6::Core)
zobrak_include_folders(bench_audio PRIVATE bench)

# bench_audio: the mixer's render speed with music and an effect, with the idle figure's piece and
# with a dense passage of about 128 voices, PlaySound's call time, the delay to an effect's first
# sample, InitMusic after the first, and the calling thread's time to load and start a piece of
# 1k, 100k and 1M events with the memory the piece takes.
add_executable(bench_audio ${CMAKE_CURRENT_LIST_DIR}/bench_audio.cpp)
target_link_libraries(bench_audio PRIVATE zobrak_audio zobrak_assets benchmark::benchmark Qt6::Core)
zobrak_include_folders(bench_audio PRIVATE bench)

# fuzz_midi: arbitrary bytes as a music file, loaded and, when the loader takes them, played.
add_executable(fuzz_midi ${CMAKE_CURRENT_LIST_DIR}/fuzz_midi.cpp)
target_link_libraries(fuzz_midi PRIVATE zobrak_audio_core zobrak_fuzzer)

# fuzz_midi: arbitrary bytes as a music file, loaded and, when the loader takes them, played.
if(ZOBRAK_FUZZ_ONLY)
  add_executable(fuzz_midi ${CMAKE_CURRENT_LIST_DIR}/fuzz_midi.cpp)
  target_link_libraries(fuzz_midi PRIVATE zobrak_audio_core)
  target_compile_options(fuzz_midi PRIVATE -fsanitize=fuzzer,address,undefined
                                           -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(fuzz_midi PRIVATE -fsanitize=fuzzer,address,undefined)
endif()

# fuzz_registry: arbitrary bytes as the registry file, through the real file reader and every
# key and value lookup. The reader is plain C++, so no Qt is needed here.
add_executable(fuzz_registry ${CMAKE_CURRENT_LIST_DIR}/fuzz_registry.cpp)
target_link_libraries(fuzz_registry PRIVATE zobrak_registry zobrak_fuzzer)

# fuzz_registry: arbitrary bytes as the registry file, through the real file reader and every
# key and value lookup. The reader is plain C++, so no Qt is needed here.
if(ZOBRAK_FUZZ_ONLY AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_registry
    ${CMAKE_CURRENT_LIST_DIR}/fuzz_registry.cpp
    ${PROJECT_SOURCE_DIR}/windows/Registry.cpp
    ${PROJECT_SOURCE_DIR}/platform/RegularFile.cpp)
  target_include_directories(fuzz_registry PRIVATE ${PROJECT_SOURCE_DIR}/windows ${PROJECT_SOURCE_DIR})
  target_compile_features(fuzz_registry PRIVATE cxx_std_20)
  target_compile_options(fuzz_registry PRIVATE -fsanitize=fuzzer,address,undefined
                                               -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(fuzz_registry PRIVATE -fsanitize=fuzzer,address,undefined)
endif()

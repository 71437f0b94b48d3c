# The win window Form4.
add_library(zobrak_form4 STATIC ${CMAKE_CURRENT_LIST_DIR}/Form4.cpp ${CMAKE_CURRENT_LIST_DIR}/Form4.h)
target_include_directories(zobrak_form4 PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zobrak_form4 PUBLIC Qt6::Widgets zobrak_platform zobrak_assets)

add_executable(form4_tests ${CMAKE_CURRENT_LIST_DIR}/tests/form4_tests.cpp)
target_link_libraries(form4_tests PRIVATE zobrak_form4 Qt6::Test GTest::gtest)
target_include_directories(form4_tests PRIVATE ${PROJECT_SOURCE_DIR}/platform/tests)
zobrak_add_test(form4_tests GUI)

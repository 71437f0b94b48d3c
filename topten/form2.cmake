# The top-ten window Form2.
add_library(zobrak_form2 STATIC ${CMAKE_CURRENT_LIST_DIR}/Form2.cpp ${CMAKE_CURRENT_LIST_DIR}/Form2.h)
target_include_directories(zobrak_form2 PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zobrak_form2 PUBLIC Qt6::Widgets zobrak_topten zobrak_assets)

add_executable(form2_tests ${CMAKE_CURRENT_LIST_DIR}/tests/form2_tests.cpp)
target_link_libraries(form2_tests PRIVATE zobrak_form2 Qt6::Test GTest::gtest)
target_include_directories(form2_tests PRIVATE ${PROJECT_SOURCE_DIR}/platform/tests)
zobrak_add_test(form2_tests GUI)

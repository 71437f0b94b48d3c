# The win window Form4.
add_library(zobrak_form4 STATIC ${CMAKE_CURRENT_LIST_DIR}/Form4.cpp ${CMAKE_CURRENT_LIST_DIR}/Form4.h)
zobrak_include_folders(zobrak_form4 PUBLIC windows)
target_link_libraries(zobrak_form4 PUBLIC Qt6::Widgets zobrak_platform zobrak_assets)

add_executable(form4_tests ${CMAKE_CURRENT_LIST_DIR}/tests/form4_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/form4_screen_tests.cpp)
target_link_libraries(form4_tests PRIVATE zobrak_form4 Qt6::Test PkgConfig::ZOBRAK_XCB GTest::gtest)
zobrak_add_test(form4_tests GUI WM)

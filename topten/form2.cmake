# The top-ten window Form2.
add_library(zobrak_form2 STATIC ${CMAKE_CURRENT_LIST_DIR}/Form2.cpp ${CMAKE_CURRENT_LIST_DIR}/Form2.h)
zobrak_include_folders(zobrak_form2 PUBLIC topten)
target_link_libraries(zobrak_form2 PUBLIC Qt6::Widgets zobrak_topten zobrak_assets)

add_executable(form2_tests ${CMAKE_CURRENT_LIST_DIR}/tests/form2_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/form2_screen_tests.cpp)
target_link_libraries(form2_tests PRIVATE zobrak_form2 Qt6::Test PkgConfig::ZOBRAK_XCB GTest::gtest)
zobrak_add_test(form2_tests GUI WM)

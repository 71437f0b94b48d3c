# The about window frmAbout, which reads the registry stand-in of platform/.
add_library(zobrak_frmabout STATIC
  ${CMAKE_CURRENT_LIST_DIR}/frmAbout.cpp ${CMAKE_CURRENT_LIST_DIR}/frmAbout.h)
zobrak_include_folders(zobrak_frmabout PUBLIC windows)
target_link_libraries(zobrak_frmabout PUBLIC Qt6::Widgets zobrak_platform zobrak_assets)

# GetKeyValue over a registry file; no window is shown.
add_executable(frmabout_keyvalue_tests ${CMAKE_CURRENT_LIST_DIR}/tests/frmabout_keyvalue_tests.cpp)
target_link_libraries(frmabout_keyvalue_tests PRIVATE zobrak_frmabout GTest::gtest_main)
zobrak_add_test(frmabout_keyvalue_tests)

add_executable(frmabout_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/frmabout_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/frmabout_sysinfo_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/frmabout_main.cpp)
target_link_libraries(frmabout_tests PRIVATE zobrak_frmabout Qt6::Test PkgConfig::ZOBRAK_XCB GTest::gtest)
zobrak_add_test(frmabout_tests GUI WM)

add_executable(fd_report ${CMAKE_CURRENT_LIST_DIR}/tests/fd_report.cpp)
add_dependencies(frmabout_tests fd_report)
target_compile_definitions(frmabout_tests PRIVATE ZOBRAK_FD_REPORT_PROGRAM="$<TARGET_FILE:fd_report>")

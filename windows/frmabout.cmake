# The about window frmAbout and the read-only registry stand-in it reads.
add_library(zobrak_frmabout STATIC
  ${CMAKE_CURRENT_LIST_DIR}/frmAbout.cpp ${CMAKE_CURRENT_LIST_DIR}/frmAbout.h
  ${CMAKE_CURRENT_LIST_DIR}/Registry.cpp ${CMAKE_CURRENT_LIST_DIR}/Registry.h)
target_include_directories(zobrak_frmabout PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zobrak_frmabout PUBLIC Qt6::Widgets zobrak_platform zobrak_assets)

add_executable(registry_tests ${CMAKE_CURRENT_LIST_DIR}/tests/registry_tests.cpp)
target_link_libraries(registry_tests PRIVATE zobrak_frmabout GTest::gtest_main)
zobrak_add_test(registry_tests)

add_executable(frmabout_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/frmabout_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/frmabout_sysinfo_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/frmabout_main.cpp)
target_link_libraries(frmabout_tests PRIVATE zobrak_frmabout Qt6::Test GTest::gtest)
zobrak_add_test(frmabout_tests GUI)

add_executable(fd_report ${CMAKE_CURRENT_LIST_DIR}/tests/fd_report.cpp)
add_dependencies(frmabout_tests fd_report)
target_compile_definitions(frmabout_tests PRIVATE ZOBRAK_FD_REPORT_PROGRAM="$<TARGET_FILE:fd_report>")

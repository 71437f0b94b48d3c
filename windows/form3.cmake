# The options window Form3.
add_library(zobrak_form3 STATIC ${CMAKE_CURRENT_LIST_DIR}/Form3.h ${CMAKE_CURRENT_LIST_DIR}/Form3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindowLink.h)
zobrak_include_folders(zobrak_form3 PUBLIC windows)
target_link_libraries(zobrak_form3 PUBLIC
  Qt6::Widgets zobrak_audio zobrak_topten zobrak_platform zobrak_assets)

# The tests need the real music engine, top ten, dialogs seam and pictures.
add_executable(form3_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/form3_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/form3_fill_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/form3_more_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/form3_music_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/form3_phrase_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/form3_screen_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/form3_window_tests.cpp)
target_link_libraries(form3_tests PRIVATE zobrak_form3 Qt6::Test PkgConfig::ZOBRAK_XCB GTest::gtest)
zobrak_add_test(form3_tests GUI WM)

# The main window Form1 (zobrak_form1) and the game executable, with the window's tests.
add_library(zobrak_form1 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Form1.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Form1.h
  ${CMAKE_CURRENT_LIST_DIR}/Form1Controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Form1Controls.h
  ${CMAKE_CURRENT_LIST_DIR}/PictureSet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PictureSet.h)
zobrak_include_folders(zobrak_form1 PUBLIC game)
target_link_libraries(zobrak_form1 PUBLIC
  zobrak_core zobrak_audio zobrak_platform zobrak_topten zobrak_assets
  zobrak_form2 zobrak_form3 zobrak_form4 zobrak_frmabout Qt6::Widgets)

add_executable(zobrak ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(zobrak PRIVATE zobrak_form1)
set_target_properties(zobrak PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/game)

add_executable(form1_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/form1_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/form1_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/form1_support.h
  ${CMAKE_CURRENT_LIST_DIR}/tests/form1_about_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/form1_audio_libraries_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/form1_mapfile_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/form1_options_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/form1_pictures_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/form1_player_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/form1_screen_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/form1_win_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/form1_window_tests.cpp)
# The window tests read window properties (the icon) from the X server itself.
target_link_libraries(form1_tests PRIVATE
  zobrak_form1 Qt6::Test Qt6::GuiPrivate PkgConfig::ZOBRAK_XCB GTest::gtest GTest::gmock)
# The game in a process of its own, for the test that ends it with a signal.
add_executable(form1_win_child ${CMAKE_CURRENT_LIST_DIR}/tests/form1_win_child.cpp)
target_link_libraries(form1_win_child PRIVATE zobrak_form1 Qt6::Test)
target_compile_definitions(form1_tests PRIVATE
  FORM1_WIN_CHILD="$<TARGET_FILE:form1_win_child>")
add_dependencies(form1_tests form1_win_child)
zobrak_add_test(form1_tests GUI WM)
# Drawn twice as large on a small screen, as on a laptop that scales by two.
zobrak_add_gui_run(form1_tests_scale2 form1_tests XVFB --wm --screen 1024x768
  ENV QT_SCALE_FACTOR=2 ARGS --gtest_filter=Form1OnTheScreen.*)

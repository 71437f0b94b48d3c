# The main window Form1 (zobrak_form1) and the game executable, with the window's tests.
set(zobrak_form1_needs zobrak_rules zobrak_audio zobrak_platform zobrak_topten zobrak_assets
  zobrak_form2 zobrak_form3 zobrak_form4 zobrak_frmabout)
set(zobrak_form1_missing "")
foreach(lib ${zobrak_form1_needs})
  if(NOT TARGET ${lib})
    list(APPEND zobrak_form1_missing ${lib})
  endif()
endforeach()

if(zobrak_form1_missing)
  message(STATUS "game/window.cmake: main window waits for ${zobrak_form1_missing}")
  return()
endif()

add_library(zobrak_form1 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Form1.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Form1.h
  ${CMAKE_CURRENT_LIST_DIR}/Form1Controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Form1Controls.h
  ${CMAKE_CURRENT_LIST_DIR}/MapFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MapFile.h
  ${CMAKE_CURRENT_LIST_DIR}/PictureSet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PictureSet.h)
target_include_directories(zobrak_form1 PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zobrak_form1 PUBLIC
  zobrak_rules zobrak_audio zobrak_platform zobrak_topten zobrak_assets
  zobrak_form2 zobrak_form3 zobrak_form4 zobrak_frmabout Qt6::Widgets)

add_executable(zobrak ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(zobrak PRIVATE zobrak_form1)
set_target_properties(zobrak PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/game)

if(TARGET GTest::gtest)
  file(GLOB zobrak_form1_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/form1_*.cpp)
  add_executable(form1_tests ${zobrak_form1_test_sources})
  # The window tests read window properties (the icon) from the X server itself.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ZOBRAK_XCB REQUIRED IMPORTED_TARGET xcb)
  target_link_libraries(form1_tests PRIVATE
    zobrak_form1 Qt6::Test Qt6::GuiPrivate PkgConfig::ZOBRAK_XCB GTest::gtest GTest::gmock)
  zobrak_add_test(form1_tests GUI)
endif()

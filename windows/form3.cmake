# The options window Form3 and the game's own settings file (the access phrases).
if(ZOBRAK_FUZZ_ONLY)
  return()
endif()

add_library(zobrak_form3 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Form3.h ${CMAKE_CURRENT_LIST_DIR}/Form3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameSettings.h ${CMAKE_CURRENT_LIST_DIR}/GameSettings.cpp)
target_include_directories(zobrak_form3 PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zobrak_form3 PUBLIC Qt6::Widgets)
foreach(dep zobrak_audio zobrak_topten zobrak_platform zobrak_assets)
  if(TARGET ${dep})
    target_link_libraries(zobrak_form3 PUBLIC ${dep})
  endif()
endforeach()

# The tests need the real music engine, top ten, dialogs seam and pictures.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tests/form3_main.cpp
   AND TARGET zobrak_audio AND TARGET zobrak_topten AND TARGET zobrak_platform
   AND TARGET zobrak_assets)
  file(GLOB zobrak_form3_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/form3_*.cpp)
  add_executable(form3_tests ${zobrak_form3_tests})
  target_link_libraries(form3_tests PRIVATE zobrak_form3 Qt6::Test GTest::gtest)
  zobrak_add_test(form3_tests GUI)
endif()

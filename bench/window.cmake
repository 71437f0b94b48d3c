# bench_window: the main window's start-up, memory, key-to-screen time and idle CPU, against
# bench_reference_window (a bare window with 100 picture labels). Run it under an X server:
#   tests/with-xvfb.sh build-test/bench/bench_window
if(TARGET zobrak_form1 AND TARGET zobrak)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ZOBRAK_XCB REQUIRED IMPORTED_TARGET xcb)

  add_executable(bench_reference_window ${CMAKE_CURRENT_LIST_DIR}/reference_window.cpp)
  target_link_libraries(bench_reference_window PRIVATE zobrak_assets Qt6::Widgets)

  add_executable(bench_window ${CMAKE_CURRENT_LIST_DIR}/bench_window.cpp)
  target_link_libraries(bench_window PRIVATE
    zobrak_form1 Qt6::Test Qt6::GuiPrivate PkgConfig::ZOBRAK_XCB benchmark::benchmark)
  target_compile_definitions(bench_window PRIVATE
    ZOBRAK_GAME="$<TARGET_FILE:zobrak>"
    ZOBRAK_REFERENCE="$<TARGET_FILE:bench_reference_window>")
  add_dependencies(bench_window zobrak bench_reference_window)
endif()

# bench_window: the main window's start-up, memory, Play-to-board time, key-to-screen time and
# idle CPU, against the floor (bench_reference_window: a plain Qt window of the same kind; with
# the argument "bare", 100 picture labels only). Run it under an X server:
#   tests/with-xvfb.sh build/bench/bench_window
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZOBRAK_XCB REQUIRED IMPORTED_TARGET xcb)

add_library(bench_floor_window STATIC
  ${CMAKE_CURRENT_LIST_DIR}/floor_window.cpp ${CMAKE_CURRENT_LIST_DIR}/floor_window.h)
zobrak_include_folders(bench_floor_window PUBLIC bench)
target_link_libraries(bench_floor_window PUBLIC zobrak_platform zobrak_assets Qt6::Widgets)

add_executable(bench_reference_window ${CMAKE_CURRENT_LIST_DIR}/reference_window.cpp)
target_link_libraries(bench_reference_window PRIVATE bench_floor_window)

# Preloaded into the programs the bench starts, to stamp the moment main is entered.
add_library(bench_main_stamp SHARED ${CMAKE_CURRENT_LIST_DIR}/main_stamp.cpp)
target_link_libraries(bench_main_stamp PRIVATE ${CMAKE_DL_LIBS})

add_executable(bench_window ${CMAKE_CURRENT_LIST_DIR}/bench_window.cpp)
target_link_libraries(bench_window PRIVATE
  zobrak_form1 bench_floor_window Qt6::Test Qt6::GuiPrivate PkgConfig::ZOBRAK_XCB
  benchmark::benchmark)
target_compile_definitions(bench_window PRIVATE
  ZOBRAK_GAME="$<TARGET_FILE:zobrak>"
  ZOBRAK_REFERENCE="$<TARGET_FILE:bench_reference_window>"
  ZOBRAK_MAIN_STAMP_LIB="$<TARGET_FILE:bench_main_stamp>")
add_dependencies(bench_window zobrak bench_reference_window bench_main_stamp)

# The end-to-end play-through: the real zobrak executable driven with real X input under a
# private Xvfb (xdotool; a small helper sends the window manager's close request).
# scripts/setup.sh installs both.
find_package(X11 REQUIRED)
find_program(ZOBRAK_XDOTOOL xdotool REQUIRED)

add_executable(e2e_close_window ${CMAKE_CURRENT_LIST_DIR}/close_window.cpp)
target_link_libraries(e2e_close_window PRIVATE X11::X11)
set_target_properties(e2e_close_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/e2e)

add_test(NAME e2e_playthrough
         COMMAND ${PROJECT_SOURCE_DIR}/tests/with-xvfb.sh ${CMAKE_CURRENT_LIST_DIR}/playthrough.sh
                 $<TARGET_FILE:zobrak> $<TARGET_FILE:e2e_close_window>)
set_tests_properties(e2e_playthrough PROPERTIES
  ENVIRONMENT "ZOBRAK_E2E_SHOTS=${CMAKE_BINARY_DIR}/tests/e2e/shots"
  LABELS GUI
  TIMEOUT 900)

# zobrak_add_test(<target> [GUI])
# Registers a GoogleTest executable with CTest. Plain tests are discovered case by case;
# a GUI test executable runs as one CTest test inside its own private X server, so that
# parallel GUI tests never share focus or input.
function(zobrak_add_test target)
  cmake_parse_arguments(ARG "GUI" "" "" ${ARGN})
  if(ARG_GUI)
    add_test(NAME ${target}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/with-xvfb.sh $<TARGET_FILE:${target}>)
    set_tests_properties(${target} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=xcb;SDL_AUDIODRIVER=dummy;ZOBRAK_SOUNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2"
      LABELS GUI
      TIMEOUT 900)
  else()
    include(GoogleTest)
    gtest_discover_tests(${target}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy;ZOBRAK_SOUNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

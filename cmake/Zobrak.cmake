# zobrak_add_test(<target> [GUI [WM]])
# Registers a GoogleTest executable with CTest. Plain tests are discovered case by case;
# a GUI test executable runs as one CTest test inside its own private X server, so that
# parallel GUI tests never share focus or input. WM: the suite runs a second time, as
# <target>_wm, with a window manager in its X server, as on a player's desktop.
function(zobrak_add_test target)
  cmake_parse_arguments(ARG "GUI;WM" "" "" ${ARGN})
  if(ARG_GUI)
    zobrak_add_gui_run(${target} ${target})
    if(ARG_WM)
      zobrak_add_gui_run(${target}_wm ${target} XVFB --wm)
    endif()
  else()
    include(GoogleTest)
    # Through env: gtest_discover_tests passes a list-valued ENVIRONMENT on as separate words,
    # which kept only its first variable.
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR env QT_QPA_PLATFORM=offscreen
                 SDL_AUDIODRIVER=dummy ZOBRAK_SOUNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# zobrak_add_gui_run(<name> <target> [XVFB <flag>...] [ENV <VAR=value>...] [ARGS <arg>...])
# One CTest test <name>: the GUI test executable <target> with ARGS, in its own private X
# server started with the XVFB flags of tests/with-xvfb.sh, with ENV added to its environment.
function(zobrak_add_gui_run name target)
  cmake_parse_arguments(ARG "" "" "XVFB;ENV;ARGS" ${ARGN})
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/with-xvfb.sh ${ARG_XVFB} $<TARGET_FILE:${target}>
                   ${ARG_ARGS})
  set(environment QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
                  ZOBRAK_SOUNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2 ${ARG_ENV})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" LABELS GUI TIMEOUT 900)
endfunction()

# zobrak_include_folders(<target> <PUBLIC|PRIVATE|INTERFACE> <folder>...)
# Lets <target> (and, with PUBLIC, its users) include the headers of each source folder as
# "<folder>/File.h", and nothing else: the include directory holds only a link named after the
# folder, never the source tree's root, so a header of a folder the target does not link stays
# out of reach and an include across the layers fails to build.
function(zobrak_include_folders target scope)
  foreach(folder ${ARGN})
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${folder})
      message(FATAL_ERROR "zobrak_include_folders: no source folder ${folder}")
    endif()
    set(dir ${CMAKE_BINARY_DIR}/include/${folder})
    get_filename_component(parent ${dir}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
    target_include_directories(${target} ${scope} ${dir})
  endforeach()
endfunction()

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
    # Through env: gtest_discover_tests passes a list-valued ENVIRONMENT on as separate words,
    # which kept only its first variable.
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR env QT_QPA_PLATFORM=offscreen
                 SDL_AUDIODRIVER=dummy ZOBRAK_SOUNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  endif()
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

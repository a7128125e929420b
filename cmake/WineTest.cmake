# add_wine_gtest(NAME SOURCES ... [LIBS ...] [SERIAL] [OWN_MAIN])
# A GoogleTest program run under Wine as one ctest test: every Wine process start costs a
# noticeable fraction of a second, so the cases of a program run in one process (a failing
# case names itself in the output). SERIAL keeps it from running beside other SERIAL
# programs: they share the prefix's registry, desktop and clipboard. OWN_MAIN: the program
# brings its own main() (for example to initialise OLE first).
# Tests never reach the machine's sound device: Wine's audio drivers are off, so playback
# falls back to the clock. ALSA_CAPTURE FILE turns Wine's ALSA driver on with the ALSA
# configuration FILE (a capture inside the build folder) for the one test of the device path.
function(add_wine_gtest name)
  cmake_parse_arguments(T "SERIAL;OWN_MAIN" "ALSA_CAPTURE" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gmock)
  if(NOT T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(props ENVIRONMENT "WINEDEBUG=-all")
  if(T_ALSA_CAPTURE)
    set(sound "WINEDLLOVERRIDES=string_append:\;winepulse.drv,wineoss.drv=" "ALSA_CONFIG_PATH=set:${T_ALSA_CAPTURE}")
  else()
    set(sound "WINEDLLOVERRIDES=string_append:\;winealsa.drv,winepulse.drv,wineoss.drv=")
  endif()
  if(T_SERIAL)
    list(APPEND props RESOURCE_LOCK wine_desktop)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES ${props} TIMEOUT 600)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "${sound}")
endfunction()

# add_shell_fixtures(TARGET COMMENT WINDOWS_DIR_VAR)
# Runs this folder's make_fixtures.sh on the Linux side at build time (Debian's tools make
# the files) into <binary folder>/fixtures. WINDOWS_DIR_VAR receives that folder as the
# programs under Wine see it (drive Z:), escaped for a compile definition.
function(add_shell_fixtures target comment windows_dir_var)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/fixtures)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/fixtures.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/make_fixtures.sh ${dir}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/make_fixtures.sh
    COMMENT "${comment}")
  add_custom_target(${target} ALL DEPENDS ${stamp})
  string(REPLACE "/" "\\\\" windows "Z:${dir}")
  set(${windows_dir_var} ${windows} PARENT_SCOPE)
endfunction()

# add_wine_gtest(NAME SOURCES ... [LIBS ...] [SERIAL] [OWN_MAIN] [WITHOUT_RECYCLE_BIN SUITE])
# A GoogleTest program run under Wine as one ctest test: every Wine process start costs a
# noticeable fraction of a second, so the cases of a program run in one process (a failing
# case names itself in the output). SERIAL keeps it from running beside other SERIAL
# programs: they share the prefix's registry, desktop and clipboard. OWN_MAIN: the program
# brings its own main() (for example to initialise OLE first).
# Tests never reach the machine's sound device: Wine's audio drivers are off, so playback
# falls back to the clock. ALSA_CAPTURE FILE turns Wine's ALSA driver on with the ALSA
# configuration FILE (a capture inside the build folder) for the one test of the device path.
# WITHOUT_RECYCLE_BIN SUITE: the cases of every suite whose name holds SUITE run apart, as test
# NAME_without_recycle_bin, where the shell finds no recycle bin (Wine keeps it in
# $XDG_DATA_HOME/Trash, and that data folder does not exist there).
function(add_wine_gtest name)
  cmake_parse_arguments(T "SERIAL;OWN_MAIN" "ALSA_CAPTURE;WITHOUT_RECYCLE_BIN" "SOURCES;LIBS" ${ARGN})
  # CrashExit.cpp: a crash fails the program (Wine's debugger would end it with exit code 0).
  add_executable(${name} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/CrashExit.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gmock)
  if(NOT T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(env "WINEDEBUG=-all")
  set(props TIMEOUT 600)
  if(T_ALSA_CAPTURE)
    set(sound "WINEDLLOVERRIDES=string_append:\;winepulse.drv,wineoss.drv=" "ALSA_CONFIG_PATH=set:${T_ALSA_CAPTURE}")
  else()
    set(sound "WINEDLLOVERRIDES=string_append:\;winealsa.drv,winepulse.drv,wineoss.drv=")
  endif()
  if(T_SERIAL)
    list(APPEND props RESOURCE_LOCK wine_desktop)
  endif()
  set(tests ${name})
  if(T_WITHOUT_RECYCLE_BIN)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no --gtest_filter=-*${T_WITHOUT_RECYCLE_BIN}*)
    add_test(NAME ${name}_without_recycle_bin
      COMMAND ${name} --gtest_color=no --gtest_filter=*${T_WITHOUT_RECYCLE_BIN}*)
    set_tests_properties(${name}_without_recycle_bin PROPERTIES
      ENVIRONMENT "${env};XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/no-data-home" ${props})
    list(APPEND tests ${name}_without_recycle_bin)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" ${props})
  set_tests_properties(${tests} PROPERTIES ENVIRONMENT_MODIFICATION "${sound}")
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

# The unit tests run their cases in an order shuffled with this seed, so
# that a case passing only after another fails under ctest too;
# scripts/shuffle-unit-tests runs them over many seeds (docs/testing.md).
set(VECU_UNIT_TEST_SEED 1 CACHE STRING "Seed of the unit tests' shuffled order (1 to 99999)")

# Every test runs with TMPDIR set to <build>/tmp, which the fixture vecu_tmp
# empties before the first test of a ctest run and checks after the last:
# a file or folder a test left there fails tmp_left_empty
# (tests/build/tmp_folder.py). Created here too, for the programs that
# scripts/shuffle-unit-tests runs with ctest's environment.
set(VECU_TEST_TMPDIR ${CMAKE_BINARY_DIR}/tmp)
file(MAKE_DIRECTORY ${VECU_TEST_TMPDIR})

# vecu_test_tmp(<tests...>): the tests run with TMPDIR and require vecu_tmp.
function(vecu_test_tmp)
  foreach(t ${ARGN})
    set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT "TMPDIR=${VECU_TEST_TMPDIR}")
    set_property(TEST ${t} APPEND PROPERTY FIXTURES_REQUIRED vecu_tmp)
  endforeach()
endfunction()

# vecu_unit_test(<name> SOURCES <files> [LIBS <libraries>])
# A GoogleTest program registered with ctest under the label "unit", its
# cases shuffled with VECU_UNIT_TEST_SEED. It links tests/unit/support's
# OwnProcess.h.
function(vecu_unit_test NAME)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${NAME} ${T_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${T_LIBS} vecu_own_process GTest::gmock GTest::gtest_main Threads::Threads
                                        vecu_platform)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${NAME} COMMAND ${NAME} --gtest_shuffle --gtest_random_seed=${VECU_UNIT_TEST_SEED})
  set_tests_properties(${NAME} PROPERTIES LABELS unit TIMEOUT ${T_TIMEOUT})
  vecu_test_tmp(${NAME})
endfunction()

# vecu_python_test(<name> SCRIPT <file> LABELS <labels> [TIMEOUT s] [ARGS ...] [ENV var=value ...])
# A Python unittest script run with Debian's interpreter. The script gets the
# build's bin folder in VECU_BIN and <build>/tmp as TMPDIR; ENV adds
# environment variables. It runs under tests/system/run_test.py,
# which ends a test that starts a program of the build that is not built with
# one line naming the program and the command that builds it.
function(vecu_python_test NAME)
  cmake_parse_arguments(T "" "SCRIPT;TIMEOUT" "LABELS;ARGS;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${NAME}
           COMMAND ${VECU_PYTHON} ${CMAKE_SOURCE_DIR}/tests/system/run_test.py ${CMAKE_BINARY_DIR}
                   ${T_SCRIPT} ${T_ARGS})
  set_tests_properties(${NAME} PROPERTIES
    LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "VECU_BIN=${CMAKE_BINARY_DIR}/bin;VECU_SOURCE=${CMAKE_SOURCE_DIR};PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/system:${CMAKE_SOURCE_DIR}/client/python;PYTHONDONTWRITEBYTECODE=1;${T_ENV}")
  vecu_test_tmp(${NAME})
endfunction()

# <build>/test-programs.txt: every executable of the build (what a test can
# start; a library is loaded, never started), one line each: its path, a tab
# and the command that builds it (the preset's name when the build folder is
# build/<preset> of the source tree). Written once every folder has been read;
# run_test.py reads it.
function(vecu_write_program_map)
  get_filename_component(parent ${CMAKE_BINARY_DIR} DIRECTORY)
  get_filename_component(name ${CMAKE_BINARY_DIR} NAME)
  if(parent STREQUAL "${CMAKE_SOURCE_DIR}/build")
    set(build "cmake --build --preset ${name}")
  else()
    set(build "cmake --build ${CMAKE_BINARY_DIR}")
  endif()
  set(content "")
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      if(type STREQUAL "EXECUTABLE")
        string(APPEND content "$<TARGET_FILE:${t}>\t${build} --target ${t}\n")
      endif()
    endforeach()
  endwhile()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test-programs.txt CONTENT "${content}")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vecu_write_program_map)

# vecu_unit_test(<name> SOURCES <files> [LIBS <libraries>])
# A GoogleTest program registered with ctest under the label "unit".
function(vecu_unit_test NAME)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${NAME} ${T_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main Threads::Threads vecu_platform)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${NAME} COMMAND ${NAME})
  set_tests_properties(${NAME} PROPERTIES LABELS unit TIMEOUT ${T_TIMEOUT})
endfunction()

# vecu_python_test(<name> SCRIPT <file> LABELS <labels> [TIMEOUT s] [ARGS ...] [ENV var=value ...])
# A Python unittest script run with Debian's interpreter. The script gets the
# build's bin folder in VECU_BIN and runs in a fresh temporary directory;
# ENV adds environment variables.
function(vecu_python_test NAME)
  cmake_parse_arguments(T "" "SCRIPT;TIMEOUT" "LABELS;ARGS;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${NAME}
           COMMAND ${VECU_PYTHON} ${T_SCRIPT} ${T_ARGS})
  set_tests_properties(${NAME} PROPERTIES
    LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "VECU_BIN=${CMAKE_BINARY_DIR}/bin;VECU_SOURCE=${CMAKE_SOURCE_DIR};PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/system:${CMAKE_SOURCE_DIR}/client/python;PYTHONDONTWRITEBYTECODE=1;${T_ENV}")
endfunction()

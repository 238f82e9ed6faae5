# Helpers shared by the folders' CMake files.

# kelb_add_test_program(<name> SOURCES ... LIBS ...): one GoogleTest program per library.
function(kelb_add_test_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "kelb_add_test_program(${name}): no test sources")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  # Sheet imports start the .xls reader program.
  add_dependencies(${name} kelb_xls_reader)
  target_compile_definitions(${name} PRIVATE
    KELB_BIN_DIR="${KELB_BIN_DIR}"
    KELB_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    KELB_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output"
    KELB_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${name})
endfunction()

# kelb_add_bench(<name> SOURCES ... LIBS ...): a benchmark program under bench/.
function(kelb_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/bin)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  add_dependencies(${name} kelb_xls_reader)
  target_compile_definitions(${name} PRIVATE KELB_BIN_DIR="${KELB_BIN_DIR}" KELB_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

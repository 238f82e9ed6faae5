# Helpers shared by the folders' CMake files.

# kelb_add_test_program(<name> SOURCES ... LIBS ...): one GoogleTest program per library.
function(kelb_add_test_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    KELB_BIN_DIR="${KELB_BIN_DIR}"
    KELB_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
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
  target_compile_definitions(${name} PRIVATE KELB_BIN_DIR="${KELB_BIN_DIR}")
endfunction()

# kelb_add_subdirs(<dir>...): adds the sub-folders that have a CMake file, in the order given.
macro(kelb_add_subdirs)
  foreach(_sub ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_sub}/CMakeLists.txt)
      add_subdirectory(${_sub})
    endif()
  endforeach()
endmacro()

# kelb_existing_sources(<out> <file>...): the listed sources of this folder that exist (a folder
# names its files before every one of them is written).
function(kelb_existing_sources out)
  set(_found)
  foreach(_f ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_f})
      list(APPEND _found ${_f})
      string(REGEX REPLACE "\\.cpp$" ".h" _h ${_f})
      if(NOT _h STREQUAL _f AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_h})
        list(APPEND _found ${_h})
      endif()
    endif()
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

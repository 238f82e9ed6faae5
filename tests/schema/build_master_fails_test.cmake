# Runs the master build on a script that fails and checks that the build fails loudly and leaves
# the previous master untouched. Called as: cmake -DISQL=... -DBUILD_SCRIPT=... -DDATA_DIR=...
#   -DWORK_DIR=... -P build_master_fails_test.cmake
set(_out "${WORK_DIR}/out/KELB7_Master.FDB")
file(REMOVE_RECURSE "${WORK_DIR}/out")
file(MAKE_DIRECTORY "${WORK_DIR}/out")
file(WRITE "${_out}" "previous master")

execute_process(
  COMMAND "${CMAKE_COMMAND}" -DISQL=${ISQL} -DOUTPUT=${_out} -DSCRIPT_DIR=${DATA_DIR}
          -DSCRIPTS=broken_script.sql -DWORK_DIR=${WORK_DIR}/work -P ${BUILD_SCRIPT}
  RESULT_VARIABLE _rc
  OUTPUT_VARIABLE _stdout
  ERROR_VARIABLE _stderr)

if(_rc EQUAL 0)
  message(FATAL_ERROR "the build of a failing script reported success")
endif()
if(NOT _stderr MATCHES "SECOND_TABLE|INTEGR")
  message(FATAL_ERROR "the failure does not show isql's message:\n${_stderr}")
endif()
if(NOT _stderr MATCHES "broken_script.sql")
  message(FATAL_ERROR "the failure does not name the script:\n${_stderr}")
endif()
file(READ "${_out}" _content)
if(NOT _content STREQUAL "previous master")
  message(FATAL_ERROR "a failed build replaced the previous master")
endif()
if(EXISTS "${_out}.building")
  message(FATAL_ERROR "a failed build left its temporary database behind")
endif()
message(STATUS "failed build reported and the previous master kept")

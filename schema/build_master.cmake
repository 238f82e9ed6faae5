# Builds one master database from the schema scripts with isql-fb (embedded engine, dialect 1).
# Called as: cmake -DISQL=... -DOUTPUT=<database file> -DSCRIPT_DIR=<dir> -DSCRIPTS=<a;b;...>
#                  -DWORK_DIR=<dir> -P build_master.cmake
# The database is built under a temporary name beside OUTPUT and renamed over it only when every
# script ran without an error, so a failed build never leaves a half-built master behind.
foreach(var ISQL OUTPUT SCRIPT_DIR SCRIPTS WORK_DIR)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "build_master.cmake: ${var} is not set")
  endif()
endforeach()

get_filename_component(_name "${OUTPUT}" NAME)
get_filename_component(_dir "${OUTPUT}" DIRECTORY)
set(_temp "${_dir}/${_name}.building")
set(_driver "${WORK_DIR}/${_name}.sql")
file(MAKE_DIRECTORY "${_dir}" "${WORK_DIR}")
file(REMOVE "${_temp}")

# Single quotes delimit file names in isql; a path holding one cannot be passed safely.
foreach(_path "${_temp}" "${SCRIPT_DIR}")
  if(_path MATCHES "'")
    message(FATAL_ERROR "build_master.cmake: the path ${_path} holds a single quote")
  endif()
endforeach()

set(_text "SET SQL DIALECT 1;\nSET NAMES WIN1252;\n")
string(APPEND _text "CREATE DATABASE '${_temp}' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252;\n")
string(REPLACE "|" ";" SCRIPTS "${SCRIPTS}")
foreach(_script ${SCRIPTS})
  if(NOT EXISTS "${SCRIPT_DIR}/${_script}")
    message(FATAL_ERROR "build_master.cmake: missing script ${SCRIPT_DIR}/${_script}")
  endif()
  string(APPEND _text "INPUT '${SCRIPT_DIR}/${_script}';\nCOMMIT;\n")
endforeach()
file(WRITE "${_driver}" "${_text}")

# The embedded engine needs no password; the owner of the master is SYSDBA. A lock folder of the
# build's own spares the builder membership of the firebird group (the system lock folder is
# group-restricted); nothing else opens the database while it is built.
set(ENV{ISC_USER} "SYSDBA")
unset(ENV{ISC_PASSWORD})
set(_lock "${WORK_DIR}/firebird_lock")
file(MAKE_DIRECTORY "${_lock}")
set(ENV{FIREBIRD_LOCK} "${_lock}")
execute_process(
  COMMAND "${ISQL}" -bail -quiet -merge -input "${_driver}"
  RESULT_VARIABLE _rc
  OUTPUT_VARIABLE _out
  ERROR_VARIABLE _err)

# isql reports dialect-1 DATE columns with a warning ("DATE data type is now called TIMESTAMP");
# anything else it prints is a failure.
set(_rest "${_out}\n${_err}")
string(REGEX REPLACE "-?SQL warning code = 301[\r\n]+-DATE data type is now called TIMESTAMP" "" _rest "${_rest}")
string(STRIP "${_rest}" _rest)
if(NOT _rc EQUAL 0 OR NOT _rest STREQUAL "")
  file(REMOVE "${_temp}")
  message(FATAL_ERROR "Building ${_name} failed (isql-fb exit code ${_rc}):\n${_rest}")
endif()
if(NOT EXISTS "${_temp}")
  message(FATAL_ERROR "Building ${_name} failed: isql-fb created no database")
endif()
# Readable by everyone: the programs copy it into each user's folder.
file(CHMOD "${_temp}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(RENAME "${_temp}" "${OUTPUT}")

# A man page renders with groff's man macros without a single warning. Used
# with cmake -P: GROFF, PAGE.
cmake_minimum_required(VERSION 3.16)
execute_process(COMMAND "${GROFF}" -man -Tutf8 -ww -z "${PAGE}"
                ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status STREQUAL "0" OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${PAGE}: groff status ${status}\n${warnings}")
endif()

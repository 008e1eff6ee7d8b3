# Runs the digit scan that building the checker runs on a planted copy of
# the system's sources, which must refuse it: status 1 and MESSAGE (file:
# line: what) on standard error, and no stamp written.
#   SCAN  doorlock-check-digits   SOURCES  the planted copy   WORK  a folder of its own
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${SCAN} ${SOURCES} ${WORK}/digit_premise.stamp
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "status ${status}, wanted 1\nstderr:\n${err}")
endif()
string(FIND "${err}" "${MESSAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "stderr lacks '${MESSAGE}':\n${err}")
endif()
if(EXISTS ${WORK}/digit_premise.stamp)
  message(FATAL_ERROR "the scan refused the sources but wrote its stamp")
endif()

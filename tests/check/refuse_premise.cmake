# Runs a scan that building a checker runs on a planted copy of the system's
# sources, which must refuse it: status 1 and MESSAGE (file:line: what) on
# standard error, and nothing written.
#   SCAN     doorlock-check-premise or doorlock-check-digits
#   SOURCES  the planted copy         WORK  a folder of its own
#   HEADER   the header of what the scan writes: check/timer_sites.h (the
#            table of limit tests) or check/digit_scan.h (the scan's verdict)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(written ${WORK}/written.cpp)
set(args ${HEADER} ${written})
execute_process(COMMAND ${SCAN} ${SOURCES} ${args}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "status ${status}, wanted 1\nstderr:\n${err}")
endif()
string(FIND "${err}" "${MESSAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "stderr lacks '${MESSAGE}':\n${err}")
endif()
if(EXISTS ${written})
  message(FATAL_ERROR "the scan refused the sources but wrote ${written}")
endif()

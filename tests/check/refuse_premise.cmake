# Runs the scan that building a checker runs on a planted copy of the
# system's sources, which must refuse it: status 1 and MESSAGE (file:line:
# what) on standard error, and no table of limit tests written.
#   SCAN     doorlock-check-premise   SOURCES  the planted copy
#   HEADER   check/timer_sites.h      WORK     a folder of its own
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${SCAN} ${SOURCES} ${HEADER} ${WORK}/timer_sites.cpp
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "status ${status}, wanted 1\nstderr:\n${err}")
endif()
string(FIND "${err}" "${MESSAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "stderr lacks '${MESSAGE}':\n${err}")
endif()
if(EXISTS ${WORK}/timer_sites.cpp)
  message(FATAL_ERROR "the scan refused the sources but wrote the table of limit tests")
endif()

# The timed search (--spacing) and the explicit search (--periods) give the
# same verdicts where both can run: each property's verdict must match.
#   CHECK     the checker               WORK  a folder of its own
#   EXPLICIT  the explicit run's arguments, separated by |
#   TIMED     the timed run's arguments, separated by |
file(REMOVE_RECURSE ${WORK})
foreach(run EXPLICIT TIMED)
  string(REPLACE "|" ";" args "${${run}}")
  execute_process(COMMAND ${CHECK} ${args} --json --out ${WORK}/${run}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status MATCHES "^[01]$")
    message(FATAL_ERROR "${run} (${${run}}): status ${status}\n${out}\n${err}")
  endif()
  string(REGEX MATCHALL "\"name\": \"[a-z-]+\", \"verdict\": \"[a-zA-Z ]+\"" verdicts_${run} "${out}")
endforeach()
if(NOT verdicts_EXPLICIT STREQUAL verdicts_TIMED)
  message(FATAL_ERROR "the verdicts differ:\n--periods: ${verdicts_EXPLICIT}\n--spacing: ${verdicts_TIMED}")
endif()
list(LENGTH verdicts_TIMED count)
if(NOT count EQUAL 11)
  message(FATAL_ERROR "${count} verdicts read, not 11:\n${verdicts_TIMED}")
endif()
message(STATUS "the same verdicts: ${verdicts_TIMED}")

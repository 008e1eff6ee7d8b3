# The timed search (--spacing) and the explicit search (--periods) give the
# same verdicts where both can run: each property's verdict must match.
#   CHECK     the checker               WORK  a folder of its own
#   EXPLICIT  the explicit run's arguments, separated by |
#   TIMED     the timed run's arguments, separated by |
#   NOT_CHECKED  properties (separated by |) whose --spacing verdict may be
#             "not checked" (status 4) whatever --periods says: a violation
#             on the sets of ages that needs a pass at the count -1 and that
#             no run of the list shows; never "holds" for a violation
file(REMOVE_RECURSE ${WORK})
foreach(run EXPLICIT TIMED)
  string(REPLACE "|" ";" args "${${run}}")
  execute_process(COMMAND ${CHECK} ${args} --json --out ${WORK}/${run}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(allowed "^[01]$")
  if(run MATCHES "^TIMED$" AND NOT NOT_CHECKED STREQUAL "")
    set(allowed "^[014]$")
  endif()
  if(NOT status MATCHES "${allowed}")
    message(FATAL_ERROR "${run} (${${run}}): status ${status}\n${out}\n${err}")
  endif()
  string(REGEX MATCHALL "\"name\": \"[a-z-]+\", \"verdict\": \"[a-zA-Z ]+\"" verdicts_${run} "${out}")
endforeach()
string(REPLACE "|" ";" not_checked "${NOT_CHECKED}")
foreach(property ${not_checked})
  set(unproven "\"name\": \"${property}\", \"verdict\": \"not checked\"")
  string(FIND "${verdicts_TIMED}" "${unproven}" at)
  if(at GREATER -1)
    message(STATUS "${property}: not checked under --spacing, allowed here")
    foreach(run EXPLICIT TIMED)
      string(REGEX REPLACE "(\"name\": \"${property}\", \"verdict\": )\"[a-zA-Z ]+\"" "\\1\"any\""
        verdicts_${run} "${verdicts_${run}}")
    endforeach()
  endif()
endforeach()
if(NOT verdicts_EXPLICIT STREQUAL verdicts_TIMED)
  message(FATAL_ERROR "the verdicts differ:\n--periods: ${verdicts_EXPLICIT}\n--spacing: ${verdicts_TIMED}")
endif()
list(LENGTH verdicts_TIMED count)
if(NOT count EQUAL 11)
  message(FATAL_ERROR "${count} verdicts read, not 11:\n${verdicts_TIMED}")
endif()
message(STATUS "the same verdicts: ${verdicts_TIMED}")

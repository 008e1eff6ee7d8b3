# The search that keeps one state per class of digit renamings and the one
# that keeps every state (--no-symmetry) give the same verdicts, and their
# states fall into the same classes of renamings: the kept states stand for
# every state the full search reaches.
#   CHECK  the checker    WORK  a folder of its own
#   ARGS   the arguments of both runs, separated by |
#   RUN, RUN_ARGS  a run of the checker to read instead of running it again
#          (read_run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/read_run.cmake)
file(REMOVE_RECURSE ${WORK})
string(REPLACE "|" ";" args "${ARGS}")
foreach(run reduced full)
  set(more "")
  if(run STREQUAL "full")
    set(more --no-symmetry)
  endif()
  check_or_read(${WORK}/${run} out err status_${run} ${args} ${more})
  if(NOT status_${run} MATCHES "^[014]$")
    message(FATAL_ERROR "${run} (${ARGS} ${more}): status ${status_${run}}\n${out}\n${err}")
  endif()
  string(REGEX MATCHALL "\"name\": \"[a-z0-9-]+\", \"verdict\": \"[a-zA-Z ]+\"" verdicts_${run} "${out}")
  string(REGEX MATCH "\"classes\": [0-9]+" classes_${run} "${out}")
  string(REGEX MATCH "\"states_per_renaming_class\": [a-z]+" kept_${run} "${out}")
endforeach()
if(NOT kept_reduced MATCHES "true$" OR NOT kept_full MATCHES "false$")
  message(FATAL_ERROR "not one reduced and one full search: ${kept_reduced}, ${kept_full}")
endif()
if(NOT status_reduced EQUAL status_full OR NOT verdicts_reduced STREQUAL verdicts_full)
  message(FATAL_ERROR "the verdicts differ:\nreduced (status ${status_reduced}): ${verdicts_reduced}\n"
                      "full (status ${status_full}): ${verdicts_full}")
endif()
if(classes_reduced STREQUAL "" OR NOT classes_reduced STREQUAL classes_full)
  message(FATAL_ERROR "the classes differ: reduced ${classes_reduced}, full ${classes_full}")
endif()
list(LENGTH verdicts_full count)
if(count EQUAL 0)
  message(FATAL_ERROR "no verdicts read")
endif()
message(STATUS "the same verdicts and ${classes_full}: ${verdicts_full}")

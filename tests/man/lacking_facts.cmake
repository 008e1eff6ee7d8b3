# The check of the facts finds what a page lacks: the scenario page with
# lock_state's entry taken out, and with one value name (STATE_LOCK_CLOSE)
# taken out, must each be refused naming it. Used with cmake -P: FACTS (the
# man_facts program), PAGE (the written doorlock-scenario.5), WORK.
cmake_minimum_required(VERSION 3.16)
file(READ "${PAGE}" page)
file(MAKE_DIRECTORY "${WORK}")

string(REPLACE ".TP\n.B lock_state\n" ".TP\n.B lock_state_gone\n" without_variable "${page}")
string(REPLACE ".BR STATE_LOCK_CLOSE " ".BR STATE_LOCK_GONE " without_value "${page}")
foreach(case variable value)
  if(without_${case} STREQUAL page)
    message(FATAL_ERROR "${PAGE} has no ${case} to take out: the test no longer matches the page")
  endif()
  file(WRITE "${WORK}/without-${case}.5" "${without_${case}}")
  execute_process(COMMAND "${FACTS}" check variables "${WORK}/without-${case}.5"
                  OUTPUT_VARIABLE said RESULT_VARIABLE status)
  if(NOT status EQUAL 1)
    message(FATAL_ERROR "a page without a ${case}: status ${status}, wanted 1\n${said}")
  endif()
  if(case STREQUAL "variable" AND NOT said MATCHES "lacks lock_state\n")
    message(FATAL_ERROR "a page without lock_state: the check said\n${said}")
  endif()
  if(case STREQUAL "value" AND NOT said MATCHES "lacks lock_state / STATE_LOCK_CLOSE\n")
    message(FATAL_ERROR "a page without STATE_LOCK_CLOSE: the check said\n${said}")
  endif()
endforeach()

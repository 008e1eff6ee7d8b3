# Runs doorlock-check on a requirements file and checks each requirement's
# verdict; each counterexample of a violated one that ends in an expect must
# fail on the real loop there (doorlock-replay exits 1); one whose break no
# expect can show ends in a comment, and the checker confirmed it itself.
#   CHECK     the checker          REPLAY  doorlock-replay of the real system
#   WORK      a folder of its own  ARGS    its arguments, separated by |
#   EXPECTED  name=verdict pairs, separated by |, for every requirement read
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${CHECK} ${args} --json --out ${WORK}/out
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status MATCHES "^[01]$")
  message(FATAL_ERROR "status ${status}\nstdout:\n${out}\nstderr:\n${err}")
endif()
string(REPLACE "|" ";" expected "${EXPECTED}")
foreach(pair ${expected})
  string(REPLACE "=" ";" parts "${pair}")
  list(GET parts 0 name)
  list(GET parts 1 verdict)
  string(REGEX MATCH "\"name\": \"${name}\", \"file\": \"[^\"]*\", \"line\": [0-9]+, \"verdict\": \"[a-zA-Z ]+\""
    got "${out}")
  if(NOT got MATCHES "\"verdict\": \"${verdict}\"$")
    message(FATAL_ERROR "${name}: wanted ${verdict}, got ${got}\n${out}")
  endif()
  set(scenario "")
  if(verdict STREQUAL "VIOLATED")
    file(READ ${WORK}/out/${name}.scn scenario)
  endif()
  if(scenario MATCHES "\nexpect ")
    execute_process(COMMAND ${REPLAY} ${WORK}/out/${name}.scn
      RESULT_VARIABLE replayed OUTPUT_QUIET ERROR_VARIABLE replay_err)
    if(NOT replayed EQUAL 1 OR NOT replay_err MATCHES "expect")
      message(FATAL_ERROR "${name}: its counterexample does not fail at an expect (status ${replayed}): ${replay_err}")
    endif()
  endif()
endforeach()
message(STATUS "every verdict as wanted: ${EXPECTED}")

# Runs doorlock-check once with --json and keeps what it said, for the tests
# that read the same run (a CTest fixture): its standard output in
# WORK/stdout.json, its exit status in WORK/status.txt. Fails only when the
# checker could not run; the tests that read the run judge it.
#   CHECK  the checker    WORK  a folder of its own
#   ARGS   its arguments, separated by |
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${CHECK} ${args} --json --out ${WORK}/out
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(WRITE ${WORK}/stdout.json "${out}")
file(WRITE ${WORK}/status.txt "${status}")
if(NOT status MATCHES "^[0-9]+$")
  message(FATAL_ERROR "${CHECK} did not run: ${status}\n${err}")
endif()
message(STATUS "${CHECK} ${ARGS}: status ${status}")

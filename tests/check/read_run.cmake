# check_or_read(FOLDER OUT ERR STATUS ARG...): runs doorlock-check (CHECK)
# with the arguments ARG... and --json --out FOLDER, into the variables OUT,
# ERR and STATUS; or, when RUN names a folder made by run_once.cmake from a
# run of the very same arguments (RUN_ARGS, separated by |), reads what that
# run said instead of searching again.
function(check_or_read folder out_var err_var status_var)
  string(REPLACE "|" ";" shared "${RUN_ARGS}")
  if(DEFINED RUN AND "${ARGN}" STREQUAL "${shared}")
    file(READ ${RUN}/status.txt status)
    file(READ ${RUN}/stdout.json out)
    set(err "")
    message(STATUS "the run of ${ARGN} read from ${RUN}")
  else()
    execute_process(COMMAND ${CHECK} ${ARGN} --json --out ${folder}
      RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${err_var} "${err}" PARENT_SCOPE)
  set(${status_var} "${status}" PARENT_SCOPE)
endfunction()

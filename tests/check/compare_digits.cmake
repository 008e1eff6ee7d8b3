# The verdicts of doorlock-check with two digit keys and with three agree.
#   CHECK  the checker    WORK  a folder of its own
file(REMOVE_RECURSE ${WORK})
foreach(digits 2 3)
  execute_process(COMMAND ${CHECK} --digits ${digits} --keys sampled --json --out ${WORK}/out${digits}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "--digits ${digits}: status ${status}\n${out}\n${err}")
  endif()
  string(REGEX MATCHALL "\"name\": \"[a-z-]+\", \"verdict\": \"[a-zA-Z ]+\"" verdicts${digits} "${out}")
endforeach()
if(NOT verdicts2 STREQUAL verdicts3)
  message(FATAL_ERROR "the verdicts differ:\ntwo digits: ${verdicts2}\nthree digits: ${verdicts3}")
endif()
list(LENGTH verdicts2 count)
if(count EQUAL 0)
  message(FATAL_ERROR "no verdicts read")
endif()

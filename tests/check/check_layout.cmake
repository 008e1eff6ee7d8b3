# tools/check-layout.py finds what it is for: in a folder of its own (WORK),
# an include circle, a file of 601 lines and a function of 61, each named;
# and the same folder without them passes.
#   cmake -DPYTHON=... -DSCRIPT=tools/check-layout.py -DWORK=... -P check_layout.cmake
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/check/a.h "/* a.h */\n#include \"b.h\"\n")
file(WRITE ${WORK}/check/b.h "/* b.h */\n")
file(WRITE ${WORK}/check/b.cpp "/* b.cpp */\n#include \"a.h\"\n")
string(REPEAT "/* a line */\n" 601 lines)
file(WRITE ${WORK}/check/big.h "${lines}")
string(REPEAT "    x++;\n" 60 body)
file(WRITE ${WORK}/check/long.cpp "int longFunction(int x)\n{\n${body}    return x;\n}\n")
execute_process(COMMAND ${PYTHON} ${SCRIPT} ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
foreach(wanted
    "a circle of includes among check/a, check/b: check/a.h:2 includes check/b; check/b.cpp:2 includes check/a"
    "check/big.h:601: 601 lines, over 600"
    "check/long.cpp:2: the function longFunction has a body of 61 lines, over 60")
  string(FIND "${out}" "${wanted}" at)
  if(at LESS 0)
    message(FATAL_ERROR "check-layout.py did not say \"${wanted}\"; it said:\n${out}")
  endif()
endforeach()
if(NOT status EQUAL 1)
  message(FATAL_ERROR "check-layout.py ended with ${status}, not 1")
endif()

file(WRITE ${WORK}/check/b.cpp "/* b.cpp */\n")
string(REPEAT "/* a line */\n" 600 lines)
file(WRITE ${WORK}/check/big.h "${lines}")
string(REPEAT "    x++;\n" 59 body)
file(WRITE ${WORK}/check/long.cpp "int longFunction(int x)\n{\n${body}    return x;\n}\n")
execute_process(COMMAND ${PYTHON} ${SCRIPT} ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR out MATCHES "circle|over")
  message(FATAL_ERROR "check-layout.py refused a folder within its bounds (${status}):\n${out}")
endif()

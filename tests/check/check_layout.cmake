# tools/check-layout.py finds what it is for: in a folder of its own (WORK),
# an include circle, a file of 601 lines and a function of 61, each named;
# and the same folder one line short of each bound, without the circle, passes.
#   cmake -DPYTHON=... -DSCRIPT=tools/check-layout.py -DWORK=... -P check_layout.cmake

# Writes WORK/check: a.h including b.h (and b.cpp a.h when circle is set), a
# header of `lines` lines, a function whose body is `body` lines; runs the
# script on it, its status and output into status and out.
function(layout_of circle lines body)
  file(REMOVE_RECURSE ${WORK})
  file(WRITE ${WORK}/check/a.h "/* a.h */\n#include \"b.h\"\n")
  file(WRITE ${WORK}/check/b.h "/* b.h */\n")
  file(WRITE ${WORK}/check/b.cpp "/* b.cpp */\n")
  if(circle)
    file(APPEND ${WORK}/check/b.cpp "#include \"a.h\"\n")
  endif()
  string(REPEAT "/* a line */\n" ${lines} text)
  file(WRITE ${WORK}/check/big.h "${text}")
  math(EXPR statements "${body} - 1")
  string(REPEAT "    x++;\n" ${statements} text)
  file(WRITE ${WORK}/check/long.cpp "int longFunction(int x)\n{\n${text}    return x;\n}\n")
  execute_process(COMMAND ${PYTHON} ${SCRIPT} ${WORK} RESULT_VARIABLE run_status OUTPUT_VARIABLE run_out
                  ERROR_VARIABLE run_out)
  set(status ${run_status} PARENT_SCOPE)
  set(out "${run_out}" PARENT_SCOPE)
endfunction()

layout_of(ON 601 61)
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

layout_of(OFF 600 60)
if(NOT status EQUAL 0 OR out MATCHES "circle|over")
  message(FATAL_ERROR "check-layout.py refused a folder within its bounds (${status}):\n${out}")
endif()

# make-page.cmake - writes a manual page from its source in man/, each
# marker line `.\" @facts KIND@` replaced by the roff text that
# tools/man/man_facts.cpp writes from the tables (KIND: variables,
# properties), so that the lists of the pages are always the tables' own.
#
#   cmake -DPAGE=man/doorlock-scenario.5 -DFACTS=build/doorlock_man_facts -DOUTPUT=build/man/doorlock-scenario.5
#         -P tools/man/make-page.cmake
#
# Without FACTS (a cross build, whose programs do not run here) the page is
# written with its markers, which are roff comments: the lists are left out.
cmake_minimum_required(VERSION 3.16)

if(NOT PAGE OR NOT OUTPUT)
  message(FATAL_ERROR "usage: cmake -DPAGE=SOURCE -DFACTS=PROGRAM -DOUTPUT=FILE -P make-page.cmake")
endif()

file(READ "${PAGE}" text)
string(REGEX MATCHALL "\\.\\\\\" @facts [a-z]+@" markers "${text}")
foreach(marker IN LISTS markers)
  if(NOT FACTS)
    continue()
  endif()
  string(REGEX REPLACE ".*@facts ([a-z]+)@" "\\1" kind "${marker}")
  execute_process(COMMAND "${FACTS}" ${kind} OUTPUT_VARIABLE facts RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR facts STREQUAL "")
    message(FATAL_ERROR "${FACTS} ${kind} gave nothing (status ${status})")
  endif()
  string(REGEX REPLACE "\n$" "" facts "${facts}")
  string(REPLACE "${marker}" "${facts}" text "${text}")
endforeach()
file(WRITE "${OUTPUT}.new" "${text}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")

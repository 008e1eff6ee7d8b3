# Every option a program's --help lists is in its man page. Used with cmake -P:
#   PROGRAM  the program, run with --help
#   PAGE     its man page, in roff
# An option is a word of the usage that begins with '-' and a letter, as
# "--vcd" or "-j"; in the page it may be written with roff's escaped hyphens
# (\-\-vcd).
cmake_minimum_required(VERSION 3.16)
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE usage RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} --help ended with status ${status}")
endif()
file(READ "${PAGE}" page)
string(REPLACE "\\-" "-" page "${page}")
# Brackets and semicolons mean something to CMake's lists: only the words are kept.
string(REGEX REPLACE "[^A-Za-z0-9-]+" " " words " ${usage} ")
string(REGEX MATCHALL " --?[a-z][a-z0-9-]*" words "${words}")
set(options "")
foreach(word ${words})
  string(STRIP "${word}" option)
  list(APPEND options "${option}")
endforeach()
list(REMOVE_DUPLICATES options)
if(options STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help lists no option")
endif()
set(missing "")
foreach(option ${options})
  # As a word of its own in the page: not a part of a longer option.
  string(REGEX MATCH "(^|[^A-Za-z0-9-])${option}([^A-Za-z0-9-]|\$)" found "${page}")
  if(found STREQUAL "")
    list(APPEND missing "${option}")
  endif()
endforeach()
if(NOT missing STREQUAL "")
  message(FATAL_ERROR "${PAGE} lacks options that ${PROGRAM} --help lists: ${missing}")
endif()
message(STATUS "${PAGE}: ${options}")

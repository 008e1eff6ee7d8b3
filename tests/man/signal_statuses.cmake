# A program's page lists, under EXIT STATUS, the statuses of the signals
# that end it: 130 (SIGINT), 143 (SIGTERM), 129 (SIGHUP). Used with
# cmake -P: PAGE.
cmake_minimum_required(VERSION 3.16)
file(READ "${PAGE}" page)
string(FIND "${page}" ".SH EXIT STATUS" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PAGE} has no EXIT STATUS section")
endif()
string(SUBSTRING "${page}" ${at} -1 statuses)
string(REGEX REPLACE "\n\\.SH [^\n]*\n.*" "" statuses "${statuses}")
foreach(status 130 143 129)
  if(NOT statuses MATCHES "[^0-9]${status}[^0-9]")
    message(FATAL_ERROR "${PAGE}: EXIT STATUS does not list ${status}")
  endif()
endforeach()

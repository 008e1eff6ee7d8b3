# check_test_names.cmake - fails when a CTest name of the build tree BUILD_DIR
# carries the bytes of a value GoogleTest could not print (tests/names.cmake).
#   cmake -DCTEST=ctest -DBUILD_DIR=build -P check_test_names.cmake
if(NOT CTEST OR NOT BUILD_DIR)
  message(FATAL_ERROR "usage: cmake -DCTEST=ctest -DBUILD_DIR=DIR -P check_test_names.cmake")
endif()
execute_process(COMMAND ${CTEST} -N WORKING_DIRECTORY ${BUILD_DIR}
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N in ${BUILD_DIR} failed (${status}):\n${errors}")
endif()
if(NOT listing MATCHES "Test +#[0-9]+: ")
  message(FATAL_ERROR "ctest -N in ${BUILD_DIR} listed no tests:\n${listing}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*byte object[^\n]*" raw "${listing}")
if(raw)
  list(LENGTH raw count)
  string(REPLACE ";" "\n" raw "${raw}")
  message(FATAL_ERROR "${count} test names carry the bytes of a row instead of its name; "
                      "give the row type a PrintTo (tests/test_names.h) or the table a name generator:\n${raw}")
endif()

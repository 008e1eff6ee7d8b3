# Test names: every row of a parameterised table is named by what it holds
# (a name generator or a PrintTo beside its row type, tests/test_names.h),
# so that no CTest name carries the raw bytes GoogleTest prints for a value
# it cannot print ("24-byte object <12-00 ...>"): such a name says nothing
# about the row and changes from build to build with the pointers in it.
# The test lists every CTest name of this build tree and fails on any such.
add_test(NAME test_names.no_raw_bytes
         COMMAND ${CMAKE_COMMAND} -DCTEST=${CMAKE_CTEST_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/names/check_test_names.cmake)

# The wrap soak: doorlock-replay runs tests/soak/wrap_soak.scn, a whole 2^32 ms
# of virtual time (over 21 million passes) with the lock in regular use, and
# must end with status 0: every expect line in it held. It runs as the folder's
# scenario suite (--check), which throws the large transcript away.
add_test(NAME WrapSoakHoldsEveryExpectAcrossAWhole2To32Ms
         COMMAND doorlock-replay --check ${CMAKE_CURRENT_SOURCE_DIR}/soak)
# Well under a second in an optimised build; the sanitizer build is slower.
set_tests_properties(WrapSoakHoldsEveryExpectAcrossAWhole2To32Ms PROPERTIES TIMEOUT 900)

# The soak is generated: the checked-in file must be what its generator writes now.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_FOUND)
  add_test(NAME WrapSoakRegeneratedByItsGenerator
           COMMAND ${CMAKE_COMMAND} -E env ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/gen_wrap_soak.py
                   ${CMAKE_CURRENT_BINARY_DIR}/wrap_soak.generated.scn)
  add_test(NAME WrapSoakMatchesItsGenerator
           COMMAND ${CMAKE_COMMAND} -E compare_files ${CMAKE_CURRENT_SOURCE_DIR}/soak/wrap_soak.scn
                   ${CMAKE_CURRENT_BINARY_DIR}/wrap_soak.generated.scn)
  set_tests_properties(WrapSoakRegeneratedByItsGenerator PROPERTIES FIXTURES_SETUP wrap_soak_generated)
  set_tests_properties(WrapSoakMatchesItsGenerator PROPERTIES FIXTURES_REQUIRED wrap_soak_generated)
endif()

# Scenario suites (doorlock-replay --check): the repository's own folders of
# scenarios that must pass run this way, one test each; then the runner's
# own behaviour: its lines, its order with -j, its JUnit report, and what
# it refuses before any scenario runs.
foreach(folder examples tests/scenarios tests/vcd)
  string(REPLACE "/" "_" name ${folder})
  add_test(NAME suite.${name} COMMAND doorlock-replay --check -j 2 ${folder}
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endforeach()

# tests/cli holds one scenario of each outcome: the lines, in the order of
# the sorted names whatever the number of jobs, and the closing count.
foreach(jobs 1 2 3)
  add_test(NAME suite.each_outcome_has_its_line_in_order_with_${jobs}_jobs
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:doorlock-replay>
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/suite/outcomes_${jobs}
            "-DARGS=--check|-j|${jobs}|tests/cli|tests/cli/no-such.scn"
            -DSTATUS=2 -DSTDOUT_FILE=${CMAKE_CURRENT_SOURCE_DIR}/suite/cli_outcomes.out -DSTDERR_EMPTY=1
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cli/run_and_check.cmake
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endforeach()

# The JUnit report, file names of any bytes, the report written whole or
# not at all, and everything refused before a scenario runs.
find_program(DOORLOCK_PYTHON3 python3)
if(DOORLOCK_PYTHON3)
  add_test(NAME suite.junit_reports_and_refusals
    COMMAND ${DOORLOCK_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/suite/junit_check.py
            $<TARGET_FILE:doorlock-replay> ${CMAKE_CURRENT_BINARY_DIR}/suite/junit ${PROJECT_SOURCE_DIR})
  set_tests_properties(suite.junit_reports_and_refusals PROPERTIES TIMEOUT 120)
endif()

# doorlock-check: the real system keeps every promise, and faulty copies of
# its modules are caught, each by the property it breaks, with a
# counterexample that fails at its last expect when doorlock-replay, linked
# with the same faulty module, runs it.
set(check_dir ${CMAKE_CURRENT_SOURCE_DIR}/check)

# check_run(NAME -DSETTING=VALUE...): the settings of check/run_check.cmake.
function(check_run name)
  add_test(NAME check.${name}
    COMMAND ${CMAKE_COMMAND} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/check/${name} ${ARGN}
            -P ${check_dir}/run_check.cmake)
  set_tests_properties(check.${name} PROPERTIES TIMEOUT 900)
endfunction()

check_run(the_real_system_keeps_every_promise
  -DCHECK=$<TARGET_FILE:doorlock-check> -DREPLAY=$<TARGET_FILE:doorlock-replay> -DSTATUS=0)
check_run(the_sampled_key_query_reorders_a_burst_as_a_known_limit
  -DCHECK=$<TARGET_FILE:doorlock-check> -DREPLAY=$<TARGET_FILE:doorlock-replay> "-DARGS=--keys|sampled"
  -DSTATUS=0 -DPROPERTY=opens-only-by-typed-password "-DVERDICT=known limit")
check_run(strict_counts_the_known_limit_as_a_violation
  -DCHECK=$<TARGET_FILE:doorlock-check> -DREPLAY=$<TARGET_FILE:doorlock-replay> "-DARGS=--keys|sampled|--strict"
  -DSTATUS=1 -DPROPERTY=opens-only-by-typed-password "-DVERDICT=known limit")
check_run(the_count_minus_one_at_a_pass_keeps_every_promise
  -DCHECK=$<TARGET_FILE:doorlock-check> -DREPLAY=$<TARGET_FILE:doorlock-replay>
  "-DARGS=--keys|none|--start|4294966295" -DSTATUS=0)
check_run(every_listed_spacing_keeps_every_promise
  -DCHECK=$<TARGET_FILE:doorlock-check> -DREPLAY=$<TARGET_FILE:doorlock-replay>
  "-DARGS=--keys|none|--periods|200,2999" -DSTATUS=0)

# Two digits and three give the same verdicts (the digit argument of docs/checker.md).
add_test(NAME check.two_digits_and_three_give_the_same_verdicts
  COMMAND ${CMAKE_COMMAND} -DCHECK=$<TARGET_FILE:doorlock-check> -DWORK=${CMAKE_CURRENT_BINARY_DIR}/check/digits
          -P ${check_dir}/compare_digits.cmake)
# Minutes under the sanitizers: the three-digit pair search and keystroke search are large.
set_tests_properties(check.two_digits_and_three_give_the_same_verdicts PROPERTIES TIMEOUT 1800)

# Usage errors: status 2, a message, nothing checked.
foreach(usage_case
    "an_unknown_option_is_a_usage_error|--bogus|unknown option '--bogus'"
    "digits_out_of_range_are_a_usage_error|--digits=11|--digits must be 1 to 10"
    "a_bad_period_list_is_a_usage_error|--periods=200,,5|--periods must list"
    "an_unknown_key_model_is_a_usage_error|--keys=held|--keys must be queued, sampled or none"
    "the_keystroke_models_take_few_digits|--digits=10|the keystroke models take --digits 1 to 3")
  string(REPLACE "|" ";" parts "${usage_case}")
  list(GET parts 0 name)
  list(GET parts 1 arg)
  list(GET parts 2 message)
  check_run(${name} -DCHECK=$<TARGET_FILE:doorlock-check> -DARGS=${arg} -DSTATUS=2 "-DSTDERR_CONTAINS=${message}")
endforeach()
# --spacing MIN-MAX: a range of whole ms, 1 to 3600000, not with --periods (arguments joined by +).
foreach(usage_case
    "a_spacing_whose_min_exceeds_its_max_is_a_usage_error|--spacing=250-150|--spacing must be MIN-MAX"
    "a_spacing_of_zero_is_a_usage_error|--spacing=0-200|--spacing must be MIN-MAX"
    "a_spacing_that_is_no_number_is_a_usage_error|--spacing=abc-200|--spacing must be MIN-MAX"
    "a_spacing_with_an_empty_end_is_a_usage_error|--spacing=150-|--spacing must be MIN-MAX"
    "a_spacing_past_an_hour_is_a_usage_error|--spacing=1-3600001|--spacing must be MIN-MAX"
    "a_spacing_given_twice_is_a_usage_error|--spacing=150-250+--spacing=1-2|--spacing given more than once"
    "spacing_and_periods_are_refused_together|--spacing=150-250+--periods=200|--spacing and --periods cannot be combined"
    "spacing_takes_no_sampled_key_model|--spacing=150-250+--keys=sampled|--spacing takes --keys queued or none")
  string(REPLACE "|" ";" parts "${usage_case}")
  list(GET parts 0 name)
  list(GET parts 1 args)
  list(GET parts 2 message)
  string(REPLACE "+" "|" args "${args}")
  check_run(${name} -DCHECK=$<TARGET_FILE:doorlock-check> "-DARGS=${args}" -DSTATUS=2 "-DSTDERR_CONTAINS=${message}")
endforeach()
check_run(help_documents_every_option -DCHECK=$<TARGET_FILE:doorlock-check> -DARGS=--help -DSTATUS=0
  "-DSTDOUT_CONTAINS=--digits;--periods;--spacing;--start;--keys;--burst;--property;--out;--json;--strict;--help")

# Faulty modules, each replacing one module of the system at link time:
# NAME|MODULE|PROPERTY it breaks.
foreach(fault
    "lock_opens_on_door|src/KVRNLock.cpp|opens-only-by-right"
    "alarm_channel2_never_ends|src/KVRNAlram.cpp|alarms-end"
    "password_wrong_position|src/KVRNPassword.cpp|opens-only-by-right"
    "password_tone_tells|src/KVRNPassword.cpp|reveals-only-at-fourth")
  string(REPLACE "|" ";" parts "${fault}")
  list(GET parts 0 name)
  list(GET parts 1 module)
  list(GET parts 2 property)
  doorlock_sim_variant(doorlock_sim_${name} ${module} ${CMAKE_CURRENT_SOURCE_DIR}/faults/${name}.cpp)
  add_executable(doorlock-check-${name} $<TARGET_OBJECTS:doorlock_check_objects>)
  target_link_libraries(doorlock-check-${name} PRIVATE doorlock_sim_${name})
  add_executable(doorlock-replay-${name} ${PROJECT_SOURCE_DIR}/replay/replay_main.cpp)
  target_link_libraries(doorlock-replay-${name} PRIVATE doorlock_sim_${name})
  check_run(a_faulty_${name}_breaks_${property}
    -DCHECK=$<TARGET_FILE:doorlock-check-${name}> -DREPLAY=$<TARGET_FILE:doorlock-replay-${name}>
    "-DARGS=--keys|none" -DSTATUS=1 -DPROPERTY=${property} -DVERDICT=VIOLATED)
endforeach()

# A timing fault that only some spacings show: the entry time-out tested
# against 10 ms less than its limit. At 200 ms apart the early and the right
# limit fire in the same pass, so the default check cannot see it; the timed
# search at 1 ms resolution must catch it (the lower bound of entry-times-out)
# with a counterexample that replays. The faulty module is the system's own,
# patched here; the build stops when the patch no longer applies.
file(READ ${PROJECT_SOURCE_DIR}/src/KVRNPassword.cpp password_source)
set(entry_test "timerRunOut(password_tick, ENTRY_TIMEOUT_MS)")
string(FIND "${password_source}" "${entry_test}" entry_test_at)
if(entry_test_at EQUAL -1)
  message(FATAL_ERROR "the planted timing fault no longer applies: src/KVRNPassword.cpp has no '${entry_test}'")
endif()
string(REPLACE "${entry_test}" "timerRunOut(password_tick, ENTRY_TIMEOUT_MS - 10)" password_source "${password_source}")
set(entry_early ${CMAKE_CURRENT_BINARY_DIR}/faults/entry_times_out_early.cpp)
file(WRITE ${entry_early}.new "${password_source}")
configure_file(${entry_early}.new ${entry_early} COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/KVRNPassword.cpp)
doorlock_sim_variant(doorlock_sim_entry_times_out_early src/KVRNPassword.cpp ${entry_early})
add_executable(doorlock-check-entry_times_out_early $<TARGET_OBJECTS:doorlock_check_objects>)
target_link_libraries(doorlock-check-entry_times_out_early PRIVATE doorlock_sim_entry_times_out_early)
add_executable(doorlock-replay-entry_times_out_early ${PROJECT_SOURCE_DIR}/replay/replay_main.cpp)
target_link_libraries(doorlock-replay-entry_times_out_early PRIVATE doorlock_sim_entry_times_out_early)
check_run(an_entry_timing_out_10_ms_early_passes_at_200_ms
  -DCHECK=$<TARGET_FILE:doorlock-check-entry_times_out_early>
  -DREPLAY=$<TARGET_FILE:doorlock-replay-entry_times_out_early> "-DARGS=--keys|none" -DSTATUS=0)
check_run(an_entry_timing_out_10_ms_early_is_caught_at_1_ms_resolution
  -DCHECK=$<TARGET_FILE:doorlock-check-entry_times_out_early>
  -DREPLAY=$<TARGET_FILE:doorlock-replay-entry_times_out_early> "-DARGS=--keys|none|--spacing|150-250"
  -DSTATUS=1 -DPROPERTY=entry-times-out -DVERDICT=VIOLATED)

# The packing of the state stores every variable of the registry.
# The shared key queue delivers the typed order (what reduces the keystroke
# property under the queued model to the input codes).
# The difference-bound matrices of the timed search mean the point sets they stand for;
# the system uses time only through its timer stamps (the timed search's premise).
add_executable(doorlock_check_tests check/state_test.cpp check/queue_order_test.cpp check/dbm_test.cpp
  check/timing_premise_test.cpp
  ${PROJECT_SOURCE_DIR}/check/state.cpp ${PROJECT_SOURCE_DIR}/check/queue_order.cpp
  ${PROJECT_SOURCE_DIR}/check/dbm.cpp
  ${PROJECT_SOURCE_DIR}/platform/key_queue.cpp)
target_link_libraries(doorlock_check_tests PRIVATE doorlock_sim GTest::gtest GTest::gtest_main)
# The timed search's premise is read from the system's own sources.
target_compile_definitions(doorlock_check_tests PRIVATE DOORLOCK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
gtest_discover_tests(doorlock_check_tests)

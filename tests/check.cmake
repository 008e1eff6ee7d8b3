# doorlock-check: the real system keeps every promise, and a fault planted in
# a copy of the system is caught, for each property, by that property, with a
# counterexample that fails at its last expect when doorlock-replay, built
# with the same fault, runs it.
set(check_dir ${CMAKE_CURRENT_SOURCE_DIR}/check)

# check_run(NAME -DSETTING=VALUE...): the settings of check/run_check.cmake.
# A setting may be a list ("-DSTDOUT_CONTAINS=a;b"): each stays one argument
# of the test's command, its semicolons escaped, so the script sees it whole.
function(check_run name)
  set(settings "")
  math(EXPR last "${ARGC} - 1")
  if(last GREATER 0)
    foreach(i RANGE 1 ${last})
      string(REPLACE ";" "\\;" setting "${ARGV${i}}")
      list(APPEND settings "${setting}")
    endforeach()
  endif()
  add_test(NAME check.${name}
    COMMAND ${CMAKE_COMMAND} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/check/${name} ${settings}
            -P ${check_dir}/run_check.cmake)
  set_tests_properties(check.${name} PROPERTIES TIMEOUT 900)
endfunction()

check_run(the_real_system_keeps_every_promise
  -DCHECK=$<TARGET_FILE:doorlock-check> -DREPLAY=$<TARGET_FILE:doorlock-replay> -DSTATUS=0
  "-DSTDOUT_CONTAINS=checked for all 10,000 passwords (all 10 digit values)")
check_run(the_sampled_key_query_reorders_a_burst_as_a_known_limit
  -DCHECK=$<TARGET_FILE:doorlock-check> -DREPLAY=$<TARGET_FILE:doorlock-replay> "-DARGS=--keys|sampled"
  -DSTATUS=0 -DPROPERTY=opens-only-by-typed-password "-DVERDICT=known limit")
check_run(strict_counts_the_known_limit_as_a_violation
  -DCHECK=$<TARGET_FILE:doorlock-check> -DREPLAY=$<TARGET_FILE:doorlock-replay> "-DARGS=--keys|sampled|--strict"
  -DSTATUS=1 -DPROPERTY=opens-only-by-typed-password "-DVERDICT=known limit")
# Where the search keeps every state, no --digits means two digit values,
# as before the default became all ten: command lines that ran go on running.
foreach(two_digit_case
    "the_sampled_key_model|--keys|sampled|--property|lock-agrees|checked for passwords over 2 digit values (0 to 1)"
    "no_symmetry|--no-symmetry|--keys|none|--property|lock-agrees|checked for passwords over 2 digit values (0 to 1)"
    "a_requirement_naming_a_digit_value|--keys|none|--requirements|${check_dir}/touch.req|--property|light-on-touch|checked for passwords over 2 digit values (0 to 1), by default as the requirement light-on-touch names a digit value (all ten would keep every state)")
  string(REPLACE "|" ";" parts "${two_digit_case}")
  list(GET parts 0 name)
  list(GET parts -1 expected)
  list(REMOVE_AT parts 0 -1)
  string(REPLACE ";" "|" args "${parts}")
  check_run(${name}_searches_two_digit_values_unless_told -DCHECK=$<TARGET_FILE:doorlock-check> "-DARGS=${args}"
    -DSTATUS=0 "-DSTDOUT_CONTAINS=${expected}")
endforeach()
# --promises: the lock's promises of lock.req beside the built-in properties.
check_run(the_count_minus_one_at_a_pass_keeps_every_promise
  -DCHECK=$<TARGET_FILE:doorlock-check> -DREPLAY=$<TARGET_FILE:doorlock-replay>
  "-DARGS=--digits|2|--keys|none|--start|4294966295|--promises" -DSTATUS=0)
check_run(every_listed_spacing_keeps_every_promise
  -DCHECK=$<TARGET_FILE:doorlock-check> -DREPLAY=$<TARGET_FILE:doorlock-replay>
  "-DARGS=--digits|2|--keys|none|--periods|200,2999|--promises" -DSTATUS=0)
check_run(the_promises_are_listed_after_the_built_in_properties_with_their_lines
  -DCHECK=$<TARGET_FILE:doorlock-check> "-DARGS=--digits|2|--promises" -DSTATUS=0
  "-DSTDOUT_CONTAINS=11 recoverable                    holds;12 right-password-opens           holds;passes (lock.req:;light-stays-lit-after-the-last-key holds")

# A search that needs more memory than the machine gives ends with the
# reason and status 2, the --out folder it made taken away: never a crash.
if(NOT DOORLOCK_SANITIZE) # the sanitizers reserve more address space than any limit
  check_run(a_search_past_the_memory_there_is_ends_with_the_reason_not_a_crash
    -DCHECK=$<TARGET_FILE:doorlock-check> "-DARGS=--digits|3|--keys|none|--no-symmetry" -DMEMORY_LIMIT_KB=262144
    -DSTATUS=2 -DOUT_ABSENT=1 "-DSTDERR_CONTAINS=doorlock-check: out of memory: the check needs more than this machine gives")
endif()

# The checker's sources keep their shape (tools/check-layout.py): no module
# of check/ includes one that leads back to it, no file is over 600 lines and
# no function over 60.
find_program(DOORLOCK_PYTHON3 python3)
if(DOORLOCK_PYTHON3)
  add_test(NAME check.sources_have_no_include_circle_and_no_long_file_or_function
    COMMAND ${DOORLOCK_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/check-layout.py ${PROJECT_SOURCE_DIR})
  add_test(NAME check.the_layout_check_names_a_circle_a_long_file_and_a_long_function
    COMMAND ${CMAKE_COMMAND} -DPYTHON=${DOORLOCK_PYTHON3} -DSCRIPT=${PROJECT_SOURCE_DIR}/tools/check-layout.py
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/check/layout -P ${check_dir}/check_layout.cmake)
endif()

# The search of three digit values under the sampled key model, which two
# long tests compare with others (two digits; the search without the
# reduction), runs once: a fixture keeps what it said, and both read it.
set(three_digits_sampled_run ${CMAKE_CURRENT_BINARY_DIR}/check/three_digits_sampled)
set(three_digits_sampled_args "--digits|3|--keys|sampled")
add_test(NAME check.the_search_of_three_digits_under_keys_sampled_runs_once_for_the_tests_that_compare_it
  COMMAND ${CMAKE_COMMAND} -DCHECK=$<TARGET_FILE:doorlock-check> -DWORK=${three_digits_sampled_run}
          "-DARGS=${three_digits_sampled_args}" -P ${check_dir}/run_once.cmake)
set_tests_properties(check.the_search_of_three_digits_under_keys_sampled_runs_once_for_the_tests_that_compare_it
  PROPERTIES TIMEOUT 1800 LABELS "agreement;long" FIXTURES_SETUP three_digits_sampled)
set(three_digits_sampled_settings -DRUN=${three_digits_sampled_run} "-DRUN_ARGS=${three_digits_sampled_args}")

# Two digits and three give the same verdicts (the digit argument of docs/checker.md).
add_test(NAME check.two_digits_and_three_give_the_same_verdicts
  COMMAND ${CMAKE_COMMAND} -DCHECK=$<TARGET_FILE:doorlock-check> -DWORK=${CMAKE_CURRENT_BINARY_DIR}/check/digits
          ${three_digits_sampled_settings} -P ${check_dir}/compare_digits.cmake)
# Minutes under the sanitizers: the three-digit pair search and keystroke search are large.
set_tests_properties(check.two_digits_and_three_give_the_same_verdicts PROPERTIES TIMEOUT 1800
  FIXTURES_REQUIRED three_digits_sampled)

# Usage errors: status 2, a message, nothing checked.
foreach(usage_case
    "an_unknown_option_is_a_usage_error|--bogus|unknown option '--bogus'"
    "digits_out_of_range_are_a_usage_error|--digits=11|--digits must be 1 to 10"
    "a_bad_period_list_is_a_usage_error|--periods=200,,5|--periods must list"
    "an_unknown_key_model_is_a_usage_error|--keys=held|--keys must be queued, sampled or none"
    "the_sampled_key_model_takes_few_digits|--digits=10&--keys=sampled|--keys sampled, and --keys queued under --no-symmetry, take --digits 1 to 3"
    "the_queued_key_model_without_the_reduction_takes_few_digits|--digits=4&--no-symmetry|--keys sampled, and --keys queued under --no-symmetry, take --digits 1 to 3"
    "an_unknown_property_is_a_usage_error|--property=opens-always|--property must name one of opens-only-by-right,"
    "a_property_named_twice_is_a_usage_error|--property=lock-agrees&--property=lock-agrees|--property lock-agrees given more than once")
  string(REPLACE "|" ";" parts "${usage_case}")
  list(GET parts 0 name)
  list(GET parts 1 arg)
  string(REPLACE "&" "|" arg "${arg}")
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
    "a_spacing_given_twice_is_a_usage_error|--spacing=150-250+--spacing=1-2|--spacing given twice"
    "spacing_and_periods_are_refused_together|--spacing=150-250+--periods=200|--spacing and --periods cannot be combined"
    "spacing_takes_no_sampled_key_model|--spacing=150-250+--keys=sampled|--spacing takes --keys queued or none"
    "spacing_without_the_reduction_takes_few_digits|--spacing=200-200+--digits=4+--no-symmetry|under --no-symmetry --digits 1 to 3")
  string(REPLACE "|" ";" parts "${usage_case}")
  list(GET parts 0 name)
  list(GET parts 1 args)
  list(GET parts 2 message)
  string(REPLACE "+" "|" args "${args}")
  check_run(${name} -DCHECK=$<TARGET_FILE:doorlock-check> "-DARGS=${args}" -DSTATUS=2 "-DSTDERR_CONTAINS=${message}")
endforeach()

# --property checks the named properties only and reports the others skipped.
check_run(property_checks_only_the_named_ones
  -DCHECK=$<TARGET_FILE:doorlock-check> "-DARGS=--digits|2|--property|alarms-end|--property|recoverable" -DSTATUS=0
  "-DSTDOUT_CONTAINS=alarms-end                     holds;recoverable                    holds;opens-only-by-right            skipped;reveals-only-at-fourth         skipped")
check_run(help_documents_every_option -DCHECK=$<TARGET_FILE:doorlock-check> -DARGS=--help -DSTATUS=0
  "-DSTDOUT_CONTAINS=--digits;--periods;--spacing;--start;--keys;--burst;--property;--requirements;--no-builtin;--promises;--no-symmetry;--out;--json;--strict;--help")

# Requirements files: each requirement read is listed with its file:line and,
# as nothing decides them yet, the verdict not checked (status 4); a file
# that cannot be read or holds a fault stops the check before any search.
set(touch ${check_dir}/touch.req)
# Key 5 is outside one digit's search: the first requirement's trigger is never met.
check_run(requirements_read_from_a_file_are_decided_and_listed_with_their_file_and_line
  -DCHECK=$<TARGET_FILE:doorlock-check> "-DARGS=--digits|1|--keys|none|--requirements|${touch}" -DSTATUS=0
  "-DSTDOUT_CONTAINS=light-on-touch                 holds vacuously;(${touch}:3);[pressed 5 and cover = OPENED] is never met;lock-agrees-too                holds;(${touch}:6); 5 lock-agrees                    holds")
check_run(property_selects_a_requirement_and_skips_the_rest
  -DCHECK=$<TARGET_FILE:doorlock-check> "-DARGS=--digits|1|--keys|none|--requirements|${touch}|--property|light-on-touch" -DSTATUS=0
  "-DSTDOUT_CONTAINS=lock-agrees                    skipped;light-on-touch                 holds vacuously;lock-agrees-too                skipped")
check_run(no_builtin_leaves_the_built_in_properties_out
  -DCHECK=$<TARGET_FILE:doorlock-check> "-DARGS=--digits|1|--keys|none|--no-builtin|--requirements|${touch}" -DSTATUS=0
  "-DSTDOUT_CONTAINS=recoverable                    skipped;light-on-touch                 holds vacuously")
# The shipped lock.req takes the built-in properties' names, which --no-builtin leaves free.
check_run(no_builtin_reads_the_shipped_requirements_under_the_built_in_names
  -DCHECK=$<TARGET_FILE:doorlock-check>
  "-DARGS=--digits|1|--keys|none|--no-builtin|--requirements|${PROJECT_SOURCE_DIR}/requirements/lock.req|--property|lock-agrees"
  -DSTATUS=0 "-DSTDOUT_CONTAINS=lock-agrees                    holds;recoverable                    skipped")
foreach(requirements_case
    "a_requirement_with_a_fault_stops_the_check|--requirements+${check_dir}/bad.req|bad.req:3:65: error: lock takes CLOSED, OPENED or a number, not 'OPEN' (did you mean 'OPENED'?)"
    "a_requirements_file_that_cannot_be_read_stops_the_check|--requirements+${check_dir}/none.req|doorlock-check: error: ${check_dir}/none.req: cannot open: No such file or directory"
    "a_name_in_two_files_stops_the_check|--requirements+${touch}+--requirements+${touch}|touch.req:3:1: error: 'light-on-touch' names two requirements: the first is at ${touch}:3"
    "a_requirement_named_as_a_built_in_property_stops_the_check|--requirements+${check_dir}/builtin_name.req|builtin_name.req:1:1: error: 'lock-agrees' is the name of a built-in property"
    "no_builtin_without_requirements_is_a_usage_error|--no-builtin|--no-builtin leaves nothing to check"
    "property_names_the_requirements_read_among_the_choices|--requirements+${touch}+--property+light-off|recoverable, light-on-touch, lock-agrees-too, not 'light-off'"
    "property_naming_a_built_in_under_no_builtin_is_a_usage_error|--no-builtin+--requirements+${touch}+--property+lock-agrees|--property lock-agrees names a built-in property, which --no-builtin leaves out"
    "a_requirement_naming_a_digit_keeps_the_timed_search_to_three_digits|--requirements+${touch}+--digits+6+--spacing+200-200|the requirement light-on-touch names a digit value, so the timed search keeps every state, and takes --digits 1 to 3")
  string(REPLACE "|" ";" parts "${requirements_case}")
  list(GET parts 0 name)
  list(GET parts 1 args)
  list(GET parts 2 message)
  string(REPLACE "+" "|" args "${args}")
  check_run(${name} -DCHECK=$<TARGET_FILE:doorlock-check> "-DARGS=${args}" -DSTATUS=2 "-DSTDERR_CONTAINS=${message}")
endforeach()

# Recovery under --spacing: shown backwards from the passes that make the
# prop hold, with keys and spacings chosen for whole sets; a goal no pass
# reaches is not shown, so not checked (status 4), never holds.
check_run(recovery_under_spacing_holds_where_shown_and_is_not_checked_where_not
  -DCHECK=$<TARGET_FILE:doorlock-check>
  "-DARGS=--digits|1|--keys|none|--spacing|150-250|--no-builtin|--requirements|${check_dir}/recovery.req" -DSTATUS=4
  "-DSTDOUT_CONTAINS=back-to-open                   holds;never-reached                  not checked")

# Every pattern, held, broken and (where it can be) held vacuously, decided
# alike by the explicit search and by the timed one (tests/check/patterns.req).
# Under --spacing 150-250 (not run here: 50 processor seconds) binv-holds is
# violated: a pass 150 ms after the key comes before the 200 ms are over,
# which the 200 ms grid never shows.
set(pattern_verdicts
  "abs-holds=holds|abs-broken=VIOLATED|abs-vacuous=holds vacuously|uni-holds=holds|uni-broken=VIOLATED"
  "|exist-holds=holds|exist-broken=VIOLATED|prec-holds=holds|prec-broken=VIOLATED|resp-broken=VIOLATED"
  "|bresp-holds=holds|bresp-broken=VIOLATED|binv-holds=holds|binv-broken=VIOLATED|mind-holds=holds"
  "|mind-broken=VIOLATED|maxd-holds=holds|maxd-broken=VIOLATED|bresp-vacuous=holds vacuously")
string(REPLACE ";" "" pattern_verdicts "${pattern_verdicts}")
# A timer stamp is read from the age the state keeps (whether it runs, whether
# the pass changed it), never from the count its state was first found at:
# the same verdicts in both searches too (tests/check/stamps.req).
set(stamp_verdicts "light-timer-starts-only-by-a-key-holds=holds|lock-timer-starts-without-a-key-broken=VIOLATED")
string(APPEND stamp_verdicts "|entry-timer-stops-broken=VIOLATED")
# The timed search of the tables below at one spacing: under the sanitizers
# passes 300 ms apart, where every requirement gets the verdict its name
# gives too, in a quarter of the time, and the tables with those over a
# range take the same lines and branches of check/ as at 200 ms (gcov;
# docs/hacking.md, What CI checks).
# Their label "tables": tools/quick-check.sh leaves them to CI unless the
# change reaches the checker's own inputs, as it does the agreements.
set(table_spacing 200-200)
if(DOORLOCK_SANITIZE)
  set(table_spacing 300-300)
endif()
foreach(search "default_search|--digits|2|--no-builtin" "timed_search|--digits|2|--no-builtin|--spacing|${table_spacing}")
  string(REPLACE "|" ";" parts "${search}")
  list(GET parts 0 which)
  list(REMOVE_AT parts 0)
  string(REPLACE ";" "|" args "${parts}")
  foreach(table "every_pattern_gets_the_same_verdict|patterns|${pattern_verdicts}"
                "a_timer_stamp_reads_the_same_at_every_count|stamps|${stamp_verdicts}")
    string(FIND "${table}" "|" at)
    string(SUBSTRING "${table}" 0 ${at} test)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${table}" ${at} -1 rest)
    string(FIND "${rest}" "|" at)
    string(SUBSTRING "${rest}" 0 ${at} file)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${rest}" ${at} -1 expected)
    add_test(NAME check.${test}_in_the_${which}
      COMMAND ${CMAKE_COMMAND} -DCHECK=$<TARGET_FILE:doorlock-check> -DREPLAY=$<TARGET_FILE:doorlock-replay>
              -DWORK=${CMAKE_CURRENT_BINARY_DIR}/check/${file}_${which}
              "-DARGS=${args}|--requirements|${check_dir}/${file}.req" "-DEXPECTED=${expected}"
              -P ${check_dir}/requirement_table.cmake)
    if(which STREQUAL "timed_search")
      set_tests_properties(check.${test}_in_the_${which} PROPERTIES LABELS tables)
    endif()
  endforeach()
endforeach()

# The count -1 read under --spacing: on the run of a pass at -1 (joined or
# not with the ordinary run's successor), by the walk and on each pass.
add_test(NAME check.the_timed_search_reads_the_count_minus_one_on_the_passes_that_read_it
  COMMAND ${CMAKE_COMMAND} -DCHECK=$<TARGET_FILE:doorlock-check> -DREPLAY=$<TARGET_FILE:doorlock-replay>
          -DWORK=${CMAKE_CURRENT_BINARY_DIR}/check/count_minus_one
          "-DARGS=--no-builtin|--digits|1|--keys|none|--spacing|200-200|--requirements|${check_dir}/count_minus_one.req"
          "-DEXPECTED=auto-lock-past-minus-one-holds=holds|auto-lock-at-minus-one-too-broken=VIOLATED|no-auto-lock-start-at-minus-one-broken=VIOLATED"
          -P ${check_dir}/requirement_table.cmake)

# The table of every pattern in every scope (tests/check/table/, a file a
# scope): each requirement named for the verdict it gets, -holds, -broken
# (VIOLATED, its counterexample replayed) or -vacuous (holds vacuously), in
# the explicit search and in the timed one at one spacing. Over a range of
# spacings (a processor minute and 2 GB a file whole) Globally's and After
# ... until's existence and response are checked, the ones decided by the
# cycles of the timed walk.
foreach(scope globally before after between until)
  file(STRINGS ${check_dir}/table/${scope}.req names REGEX "^[a-z-]+:")
  set(verdicts "")
  set(waiting_verdicts "")
  set(waiting_args "")
  foreach(line ${names})
    string(REGEX REPLACE ":.*" "" name "${line}")
    string(REGEX REPLACE ".*-holds$" "holds" verdict "${name}")
    string(REGEX REPLACE ".*-broken$" "VIOLATED" verdict "${verdict}")
    string(REGEX REPLACE ".*-vacuous$" "holds vacuously" verdict "${verdict}")
    string(APPEND verdicts "|${name}=${verdict}")
    if(name MATCHES "^[a-z]+-(existence|response)-")
      string(APPEND waiting_verdicts "|${name}=${verdict}")
      string(APPEND waiting_args "|--property|${name}")
    endif()
  endforeach()
  string(SUBSTRING "${verdicts}" 1 -1 verdicts)
  string(SUBSTRING "${waiting_verdicts}" 1 -1 waiting_verdicts)
  set(searches "default_search|--digits|2|--no-builtin=${verdicts}"
                "timed_search|--digits|2|--no-builtin|--spacing|${table_spacing}=${verdicts}")
  if(scope STREQUAL "globally" OR scope STREQUAL "until")
    list(APPEND searches
         "timed_search_over_a_range|--digits|2|--no-builtin|--spacing|150-250${waiting_args}=${waiting_verdicts}")
  endif()
  foreach(search ${searches})
    string(FIND "${search}" "=" at)
    string(SUBSTRING "${search}" 0 ${at} search_args)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${search}" ${at} -1 expected)
    string(REPLACE "|" ";" parts "${search_args}")
    list(GET parts 0 which)
    list(REMOVE_AT parts 0)
    string(REPLACE ";" "|" args "${parts}")
    add_test(NAME check.every_pattern_${scope}_gets_its_verdict_in_the_${which}
      COMMAND ${CMAKE_COMMAND} -DCHECK=$<TARGET_FILE:doorlock-check> -DREPLAY=$<TARGET_FILE:doorlock-replay>
              -DWORK=${CMAKE_CURRENT_BINARY_DIR}/check/table_${scope}_${which}
              "-DARGS=${args}|--requirements|${check_dir}/table/${scope}.req" "-DEXPECTED=${expected}"
              -P ${check_dir}/requirement_table.cmake)
    set_tests_properties(check.every_pattern_${scope}_gets_its_verdict_in_the_${which} PROPERTIES TIMEOUT 900)
    if(which MATCHES "^timed_search")
      set_tests_properties(check.every_pattern_${scope}_gets_its_verdict_in_the_${which} PROPERTIES LABELS tables)
    endif()
  endforeach()
endforeach()

# Planted faults: each patch of tests/faults/ is applied to a copy of src/ in
# the build tree (a patch that no longer applies fails the build), and the
# checker and doorlock-replay are linked against the copy. The checker must
# report the property the fault breaks VIOLATED, and every other property not
# listed with it must not be; each counterexample must fail at its last
# expect in the faulty doorlock-replay and pass in the real one.
# NAME|PROPERTY it breaks|the others it breaks too (comma-separated)[|the
# checker's arguments, joined by +].
find_package(Python3 COMPONENTS Interpreter QUIET)
if(NOT Python3_FOUND)
  message(STATUS "python3 not found: the checker's planted faults are left out")
  set(planted_faults)
else()
  set(planted_faults
    "lock_opens_on_door|opens-only-by-right|opens-only-by-typed-password"
    "password_wrong_position|opens-only-by-typed-password|opens-only-by-right"
    "password_tone_tells|reveals-only-at-fourth|"
    "wrong_entry_overwrites_password|password-fixed|"
    "lock_button_leaves_device_open|lock-agrees|reveals-only-at-fourth"
    "alarm_lasts_longer|alarms-end|"
    "alarm_channel2_never_ends|alarms-end|recoverable"
    "entry_times_out_only_on_digits|entry-times-out|"
    "auto_lock_late|auto-locks|"
    "backlight_late|backlight-dims|"
    "key_sensor_toggles|key-always-opens|auto-locks"
    "wrong_password_stays|entry-times-out|"
    "entry_cancelled_silently|entry-times-out|"
    "first_match_skips_to_third|opens-only-by-right|opens-only-by-typed-password,reveals-only-at-fourth,entry-times-out"
    "open_digit_unsets_password|password-fixed|entry-times-out,auto-locks,backlight-dims,key-always-opens|--digits+2"
    "key_tone_waits_for_entry|alarms-end|"
    "alarm_lasts_longer|alarms-end||--digits+1+--keys+none+--spacing+190,210"
    "alarm_restarts_unprompted|alarms-end|entry-times-out,opens-only-by-right|--digits+1+--keys+none+--spacing+150-250"
    "third_comparison_swapped|opens-only-by-right|opens-only-by-typed-password|--digits+3+--no-symmetry"
    "password_wrong_position|opens-only-by-typed-password|opens-only-by-right|--keys+sampled"
    "entry_digit_matches_unlike_stored|opens-only-by-right|opens-only-by-typed-password")
endif()
file(GLOB system_files ${PROJECT_SOURCE_DIR}/src/*)
# plant_copy(NAME): the copy of src/ with tests/faults/NAME.patch applied, made by the default build.
function(plant_copy name)
  set(patch ${CMAKE_CURRENT_SOURCE_DIR}/faults/${name}.patch)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/faults/${name})
  set(copied ${DOORLOCK_SYSTEM_SOURCES})
  list(TRANSFORM copied REPLACE "^src/" "${copy}/")
  add_custom_command(OUTPUT ${copy}/planted.stamp BYPRODUCTS ${copied}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/faults/apply_fault.py ${patch} ${PROJECT_SOURCE_DIR}/src ${copy}
    COMMAND ${CMAKE_COMMAND} -E touch ${copy}/planted.stamp
    DEPENDS ${patch} ${CMAKE_CURRENT_SOURCE_DIR}/faults/apply_fault.py ${system_files}
    COMMENT "Planting the fault ${name}")
  add_custom_target(plant_${name} ALL DEPENDS ${copy}/planted.stamp)
endfunction()
# plant_fault(NAME): the planted copy, and doorlock-check-NAME and
# doorlock-replay-NAME linked against it.
function(plant_fault name)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/faults/${name})
  plant_copy(${name})
  doorlock_sim_variant(doorlock_sim_${name} ${copy})
  add_dependencies(doorlock_sim_${name} plant_${name})
  doorlock_timer_sites(${copy}/timer_sites.cpp ${copy} ${copy}/planted.stamp)
  doorlock_digit_scan(${copy}/digit_scan.cpp ${copy} RECORD ${copy}/planted.stamp)
  add_executable(doorlock-check-${name} $<TARGET_OBJECTS:doorlock_check_objects> ${copy}/timer_sites.cpp
                 ${copy}/digit_scan.cpp)
  target_link_libraries(doorlock-check-${name} PRIVATE doorlock_sim_${name} doorlock_command_line)
  add_executable(doorlock-replay-${name} ${DOORLOCK_REPLAY_SOURCES})
  target_link_libraries(doorlock-replay-${name} PRIVATE doorlock_sim_${name} doorlock_command_line)
endfunction()
foreach(fault ${planted_faults})
  string(REPLACE "|" ";" parts "${fault}")
  list(GET parts 0 name)
  list(GET parts 1 property)
  list(GET parts 2 also)
  list(LENGTH parts fields)
  set(args "")
  set(test_name a_planted_${name}_breaks_${property})
  if(fields GREATER 3)
    list(GET parts 3 args)
    string(REPLACE "+" "|" args "${args}")
    string(REGEX REPLACE "[^a-z0-9]+" "_" suffix "${args}")
    set(test_name ${test_name}_under${suffix})
  endif()
  if(NOT TARGET doorlock-check-${name})
    plant_fault(${name})
  endif()
  check_run(${test_name}
    -DCHECK=$<TARGET_FILE:doorlock-check-${name}> -DREPLAY=$<TARGET_FILE:doorlock-replay-${name}>
    -DREAL_REPLAY=$<TARGET_FILE:doorlock-replay> "-DARGS=${args}" -DSTATUS=1 -DPROPERTY=${property}
    -DVERDICT=VIOLATED "-DALSO=${also}")
endforeach()
# Under the sampled model no typed key is dropped: a key whose mark the key
# query clears in a pass that took another is one no pass will take, which
# no expect can show (the counterexample ends in a comment). Two digits typed
# together, both dropped as a bounce, are invisible one key a pass: every
# other property holds.
if(planted_faults)
  plant_fault(digit_typed_with_next_dropped)
  check_run(a_planted_digit_typed_with_next_dropped_breaks_opens-only-by-typed-password_under_keys_sampled
    -DCHECK=$<TARGET_FILE:doorlock-check-digit_typed_with_next_dropped>
    -DREPLAY=$<TARGET_FILE:doorlock-replay-digit_typed_with_next_dropped> "-DARGS=--keys|sampled" -DSTATUS=1
    -DPROPERTY=opens-only-by-typed-password -DVERDICT=VIOLATED)
endif()
# A property left unproven is not success: the timed pair search finds the
# planted tone but builds no counterexample for it, so its verdict is "not
# checked" and the status 4.
if(TARGET doorlock-check-password_tone_tells)
  check_run(a_property_left_not_checked_ends_with_status_4
    -DCHECK=$<TARGET_FILE:doorlock-check-password_tone_tells> "-DARGS=--keys|none|--spacing|200-200" -DSTATUS=4
    "-DSTDOUT_CONTAINS=reveals-only-at-fourth         not checked")
endif()
# A fault that the digit scan passes and only a third digit value shows
# holds over two digit values (the default check of all ten, in the table
# above, finds it): the report claims the searched digits only.
if(TARGET doorlock-check-entry_digit_matches_unlike_stored)
  check_run(a_fault_the_scan_passes_holds_over_two_digit_values_whose_report_claims_only_them
    -DCHECK=$<TARGET_FILE:doorlock-check-entry_digit_matches_unlike_stored> "-DARGS=--digits|2" -DSTATUS=0
    "-DSTDOUT_CONTAINS=opens-only-by-right            holds;passwords over 2 digit values (0 to 1); the other digits are not searched")
  # Over five digit values with every state kept the edges are not kept, so
  # the properties read on them are left not checked (status 4), never
  # passed on the word of two digit values.
  check_run(a_search_keeping_every_state_over_five_digits_leaves_the_edge_properties_not_checked
    -DCHECK=$<TARGET_FILE:doorlock-check-entry_digit_matches_unlike_stored> "-DARGS=--digits|5|--keys|none|--no-symmetry"
    -DSTATUS=4 "-DSTDOUT_CONTAINS=opens-only-by-right            not checked;not decided over 5 digit values with every state kept")
endif()
# A fault that only a third digit value shows, in a checker whose digit scan
# refuses it (below) and lets it build, passes the one swap of two digit
# values: it holds by default, and the report says what its digits cover.
if(TARGET doorlock-check-third_comparison_swapped)
  check_run(a_fault_only_three_digits_show_holds_over_two_digit_values
    -DCHECK=$<TARGET_FILE:doorlock-check-third_comparison_swapped> "-DARGS=--digits|2" -DSTATUS=0
    "-DSTDOUT_CONTAINS=opens-only-by-right            holds;passwords over 2 digit values")
endif()

# A timing fault that only some spacings show: the entry time-out tested
# against 10 ms less than its limit. At 200 ms apart the early and the right
# limit fire in the same pass, so the default check cannot see it; the timed
# search at 1 ms resolution must catch it (the lower bound of entry-times-out)
# with a counterexample that fails in the faulty doorlock-replay and passes
# in the real one.
if(planted_faults)
  plant_fault(entry_times_out_early)
  check_run(an_entry_timing_out_10_ms_early_passes_at_200_ms
    -DCHECK=$<TARGET_FILE:doorlock-check-entry_times_out_early>
    -DREPLAY=$<TARGET_FILE:doorlock-replay-entry_times_out_early> "-DARGS=--keys|none" -DSTATUS=0)
  check_run(an_entry_timing_out_10_ms_early_is_caught_at_1_ms_resolution
    -DCHECK=$<TARGET_FILE:doorlock-check-entry_times_out_early>
    -DREPLAY=$<TARGET_FILE:doorlock-replay-entry_times_out_early> -DREAL_REPLAY=$<TARGET_FILE:doorlock-replay>
    "-DARGS=--keys|none|--spacing|150-250" -DSTATUS=1 -DPROPERTY=entry-times-out -DVERDICT=VIOLATED)
endif()
# A pass that tests a timer against limits other than its own: a window of
# 1 ms between two tests of the backlight's timer opens the lock. The timed
# search splits the ages at every limit the system tests, so listed
# spacings, a small range and the whole range all catch it, with a
# counterexample that fails in the faulty doorlock-replay and passes in the
# real one. (Opening the lock also stops a pending auto-lock: auto-locks
# may break too.)
if(planted_faults)
  plant_fault(backlight_window_opens)
  foreach(window_case
      "two_listed_spacings|237,250"
      "a_small_range|1230-1240"
      "every_spacing|1-3600000")
    string(REPLACE "|" ";" parts "${window_case}")
    list(GET parts 0 name)
    list(GET parts 1 spacing)
    check_run(a_window_between_two_limits_of_a_timer_is_caught_by_${name}
      -DCHECK=$<TARGET_FILE:doorlock-check-backlight_window_opens>
      -DREPLAY=$<TARGET_FILE:doorlock-replay-backlight_window_opens> -DREAL_REPLAY=$<TARGET_FILE:doorlock-replay>
      "-DARGS=--keys|none|--digits|1|--spacing|${spacing}" -DSTATUS=1 -DPROPERTY=opens-only-by-right
      -DVERDICT=VIOLATED "-DALSO=auto-locks")
  endforeach()
endif()

# The premise is part of the checker's build: a system that reads time
# otherwise than through its timer stamps is refused by the scan that
# building its checker runs, naming file and line (the planted copies are
# scanned as the build of their checker would). A read the scan allows, in a
# timer helper, that depends on the count's parity is stopped at run time,
# status 2, by the run of every pass at a second count.
if(planted_faults)
  foreach(refused_case
      "the_value_of_timer_start_used_as_a_number|start_parity_decides|KVRNLock.cpp:47: error: the value of timerStart() is used other than stored in a timer stamp"
      "the_count_read_directly|count_read_directly|KVRNLock.cpp:45: error: the count tick is read outside the timer helpers")
    string(REPLACE "|" ";" parts "${refused_case}")
    list(GET parts 0 name)
    list(GET parts 1 fault)
    list(GET parts 2 message)
    plant_copy(${fault})
    add_test(NAME check.the_build_refuses_${name}
      COMMAND ${CMAKE_COMMAND} -DSCAN=$<TARGET_FILE:doorlock-check-premise>
              -DSOURCES=${CMAKE_CURRENT_BINARY_DIR}/faults/${fault} -DHEADER=${PROJECT_SOURCE_DIR}/check/timer_sites.h
              -DWORK=${CMAKE_CURRENT_BINARY_DIR}/check/refuse_${name} "-DMESSAGE=${message}"
              -P ${check_dir}/refuse_premise.cmake)
  endforeach()
  plant_fault(helper_reads_parity)
  check_run(a_pass_that_reads_the_counts_parity_stops_the_timed_search
    -DCHECK=$<TARGET_FILE:doorlock-check-helper_reads_parity> "-DARGS=--keys|none|--digits|1|--spacing|200-200"
    -DSTATUS=2 "-DSTDERR_CONTAINS=a pass does different things at two counts with the same timer ages: the ")
endif()

# The digit premise is part of the checker's build too: a system that orders
# digit values, uses one as an index or decides on one particular digit is
# refused by the scan, naming file and line (the planted copies are scanned
# as the build of doorlock-check would scan src/; their own checkers are
# built all the same, their scan only recording what it refuses). Such a
# checker says so in its report, text and JSON: its verdicts cover the
# searched digit values only (a decision on the digit 2 holds over 0 and
# 1), where the real checker's stand for every digit value by the argument
# whose premise its build scanned. A decision on the digit 2 is stopped at
# run time, status 2, by the swaps of three searched digit values, and
# --no-symmetry finds the opening it makes, with a counterexample that
# replays.
if(planted_faults)
  plant_fault(lock_opens_on_2222)
  foreach(refused_case
      "a_digit_compared_by_order|digit_compared_by_order|KVRNPassword.cpp:42: error: the digit value inputValue (a digit value given to advanceEntry at KVRNPassword.cpp:50) is compared by order (<)"
      "a_digit_used_as_an_index|third_comparison_swapped|KVRNPassword.cpp:42: error: the digit value position (a digit value given to advanceEntry at KVRNPassword.cpp:58) is used as an index"
      "a_decision_on_one_particular_digit|lock_opens_on_2222|KVRNPassword.cpp:42: error: the digit value inputValue (a digit value given to advanceEntry at KVRNPassword.cpp:50) is compared with the particular digit INPUT_2")
    string(REPLACE "|" ";" parts "${refused_case}")
    list(GET parts 0 name)
    list(GET parts 1 fault)
    list(GET parts 2 message)
    if(NOT TARGET plant_${fault})
      plant_copy(${fault})
    endif()
    add_test(NAME check.the_build_refuses_${name}
      COMMAND ${CMAKE_COMMAND} -DSCAN=$<TARGET_FILE:doorlock-check-digits>
              -DSOURCES=${CMAKE_CURRENT_BINARY_DIR}/faults/${fault} -DHEADER=${PROJECT_SOURCE_DIR}/check/digit_scan.h -DWORK=${CMAKE_CURRENT_BINARY_DIR}/check/refuse_${name}
              "-DMESSAGE=${message}" -P ${check_dir}/refuse_premise.cmake)
  endforeach()
  foreach(format "text|" "json|--json")
    string(REPLACE "|" ";" parts "${format}")
    list(GET parts 0 name)
    list(GET parts 1 json)
    check_run(the_real_checkers_${name}_report_says_its_digit_premise_was_scanned
      -DCHECK=$<TARGET_FILE:doorlock-check> "-DARGS=--digits|2|--keys|none|${json}" -DSTATUS=0
      "-DSTDOUT_CONTAINS=the other digits are not searched (two stand for ten only where each typed digit meets the stored digit at its own position alone, which the build's scan does not check: --digits 10 searches them all), the renaming's premise scanned in the build and checked on 256 states under 1 swaps")
    check_run(a_checker_whose_scan_refuses_its_system_says_in_its_${name}_report_that_it_covers_the_searched_digits_only
      -DCHECK=$<TARGET_FILE:doorlock-check-lock_opens_on_2222> "-DARGS=--digits|2|--keys|none|${json}" -DSTATUS=0
      "-DSTDOUT_CONTAINS=the premise scan refuses KVRNPassword.cpp:42: the digit value inputValue (a digit value given to advanceEntry at KVRNPassword.cpp:50) is compared with the particular digit INPUT_2: these verdicts cover the searched digit values only, and the other digits rest on the run-time check alone (256 states under 1 swaps")
  endforeach()
  # Three digit values give the run-time check a swap that moves the digit
  # the fault singles out: it stops the search (status 2) and says where,
  # in the explicit and the timed search, whether the fault decides on one
  # digit or uses a digit as an index (the third digit's comparison reading
  # the password at the typed digit's place).
  foreach(stop_case "a_decision_on_one_digit|lock_opens_on_2222" "a_digit_used_as_an_index|third_comparison_swapped")
    string(REPLACE "|" ";" parts "${stop_case}")
    list(GET parts 0 name)
    list(GET parts 1 fault)
    if(NOT TARGET doorlock-check-${fault})
      continue()
    endif()
    check_run(${name}_stops_the_check_of_three_digits
      -DCHECK=$<TARGET_FILE:doorlock-check-${fault}> "-DARGS=--digits|3|--keys|none" -DSTATUS=2
      "-DSTDERR_CONTAINS=the digit values do not behave alike: from state ")
    check_run(${name}_stops_the_timed_check_of_three_digits
      -DCHECK=$<TARGET_FILE:doorlock-check-${fault}> "-DARGS=--digits|3|--keys|none|--spacing|200-200"
      -DSTATUS=2 "-DSTDERR_CONTAINS=the digit values do not behave alike: from symbolic state ")
  endforeach()
  check_run(a_decision_on_one_digit_is_found_by_three_digits_without_the_swaps
    -DCHECK=$<TARGET_FILE:doorlock-check-lock_opens_on_2222> -DREPLAY=$<TARGET_FILE:doorlock-replay-lock_opens_on_2222>
    -DREAL_REPLAY=$<TARGET_FILE:doorlock-replay> "-DARGS=--digits|3|--keys|none|--no-symmetry|--property|opens-only-by-right" -DSTATUS=1
    -DPROPERTY=opens-only-by-right -DVERDICT=VIOLATED)
  # Keeping every state, the timed search finds the opening too.
  check_run(a_decision_on_one_digit_is_found_by_the_timed_search_of_three_digits_without_the_swaps
    -DCHECK=$<TARGET_FILE:doorlock-check-lock_opens_on_2222> -DREPLAY=$<TARGET_FILE:doorlock-replay-lock_opens_on_2222>
    -DREAL_REPLAY=$<TARGET_FILE:doorlock-replay>
    "-DARGS=--digits|3|--keys|none|--spacing|200-200|--no-symmetry|--property|opens-only-by-right" -DSTATUS=1
    -DPROPERTY=opens-only-by-right -DVERDICT=VIOLATED)
endif()

# A planted fault is caught by its property when only that one is asked for.
if(TARGET doorlock-check-auto_lock_late)
  check_run(a_named_property_alone_catches_its_planted_fault
    -DCHECK=$<TARGET_FILE:doorlock-check-auto_lock_late> -DREPLAY=$<TARGET_FILE:doorlock-replay-auto_lock_late>
    -DREAL_REPLAY=$<TARGET_FILE:doorlock-replay> "-DARGS=--property|auto-locks" -DSTATUS=1 -DPROPERTY=auto-locks
    -DVERDICT=VIOLATED)
endif()

# The timed search agrees with the explicit one where both run: a single
# spacing, two listed spacings, and a whole small range listed spacing by
# spacing (one digit key keeps the explicit searches small); and on a planted
# fault that passes 200 ms apart late: both must report it.
# NAME|CHECKER|explicit arguments|timed arguments (arguments joined by +).
set(spacing_agreements
  "one_spacing|doorlock-check|--keys+none|--keys+none+--spacing+200-200"
  "two_spacings|doorlock-check|--keys+none+--digits+1+--periods+190,210|--keys+none+--digits+1+--spacing+190,210"
  "a_whole_range|doorlock-check|--keys+none+--digits+1+--periods+199,200,201|--keys+none+--digits+1+--spacing+199-201")
if(TARGET doorlock-check-auto_lock_late)
  list(APPEND spacing_agreements
    "a_late_auto_lock|doorlock-check-auto_lock_late|--keys+none+--digits+1|--keys+none+--digits+1+--spacing+200-200")
endif()
# Both searches check the responses from both sides, with the same narrowing:
# an entry time-out 10 ms early is a lower bound that 199 ms passes reach, and
# a key tone that lasts while an entry runs is late whatever the entry does.
if(TARGET doorlock-check-entry_times_out_early)
  list(APPEND spacing_agreements
    "an_early_entry_time_out|doorlock-check-entry_times_out_early|--keys+none+--digits+1+--periods+199,200|--keys+none+--digits+1+--spacing+199,200")
endif()
if(TARGET doorlock-check-key_tone_waits_for_entry)
  list(APPEND spacing_agreements
    "a_tone_that_waits_for_the_entry|doorlock-check-key_tone_waits_for_entry|--keys+none+--digits+1+--periods+150,250|--keys+none+--digits+1+--spacing+150,250")
endif()
foreach(agreement ${spacing_agreements})
  string(REPLACE "|" ";" parts "${agreement}")
  list(GET parts 0 name)
  list(GET parts 1 checker)
  list(GET parts 2 explicit)
  list(GET parts 3 timed)
  string(REPLACE "+" "|" explicit "${explicit}")
  string(REPLACE "+" "|" timed "${timed}")
  add_test(NAME check.spacing_and_periods_agree_on_${name}
    COMMAND ${CMAKE_COMMAND} -DCHECK=$<TARGET_FILE:${checker}> -DWORK=${CMAKE_CURRENT_BINARY_DIR}/check/agree_${name}
            "-DEXPLICIT=${explicit}" "-DTIMED=${timed}" -P ${check_dir}/compare_spacing.cmake)
  set_tests_properties(check.spacing_and_periods_agree_on_${name} PROPERTIES TIMEOUT 1800)
endforeach()

# Every planted fault: --periods LIST and --spacing LIST give the same verdict
# on every property, with one digit key and no key model, which keeps both
# searches to seconds (the faults that need two digit values hold in both
# there). A fault the timed search refuses (a pass that reads the count's
# parity, status 2) is left out. Labelled "agreement": a quick check leaves
# them out with `ctest -LE agreement`, and so does the sanitizer step
# (.ci/steps/10-sanitize.sh says why).
# NAME|the list|properties whose --spacing verdict may be "not checked"
# (status 4, never "holds"): an entry time-out 10 ms early that only a pass
# at the count -1 brings to an age the list can reach, a violation on the
# sets of ages that no run of the list shows; and the auto-lock stopped by
# the window's opening, violated under --periods, whose timed run the
# checker cannot yet follow to a failing expect.
set(fault_agreements
  "alarm_channel2_never_ends|190,210|"
  "alarm_lasts_longer|190,210|"
  "alarm_restarts_unprompted|190,210|"
  "auto_lock_late|190,210|"
  "backlight_late|190,210|"
  "backlight_window_opens|237,250|auto-locks"
  "closing_cover_leaves_light_on|190,210|"
  "entry_cancelled_silently|190,210|"
  "entry_times_out_early|190,210|entry-times-out"
  "digit_typed_with_next_dropped|190,210|"
  "entry_times_out_only_on_digits|2999,3000|"
  "first_match_skips_to_third|190,210|"
  "key_sensor_toggles|190,210|"
  "key_tone_waits_for_entry|150,250|"
  "lock_button_leaves_device_open|190,210|"
  "lock_button_lights_keypad|190,210|"
  "lock_opens_on_door|190,210|"
  "open_digit_unsets_password|190,210|"
  "password_tone_tells|190,210|"
  "entry_digit_matches_unlike_stored|190,210|"
  "password_wrong_position|190,210|"
  "third_comparison_swapped|190,210|"
  "wrong_entry_overwrites_password|190,210|"
  "wrong_password_stays|190,210|")
foreach(agreement ${fault_agreements})
  string(REPLACE "|" ";" parts "${agreement}")
  list(GET parts 0 name)
  list(GET parts 1 spacings)
  list(GET parts 2 not_checked)
  if(NOT planted_faults)
    continue()
  elseif(NOT TARGET doorlock-check-${name})
    plant_fault(${name}) # a fault that only a requirement of a file breaks (below)
  endif()
  string(REPLACE "," "_" list_name "${spacings}")
  set(test_name check.spacing_and_periods_agree_on_the_planted_${name}_at_${list_name})
  add_test(NAME ${test_name}
    COMMAND ${CMAKE_COMMAND} -DCHECK=$<TARGET_FILE:doorlock-check-${name}>
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/check/agree_planted_${name}
            "-DEXPLICIT=--keys|none|--digits|1|--periods|${spacings}"
            "-DTIMED=--keys|none|--digits|1|--spacing|${spacings}" "-DNOT_CHECKED=${not_checked}"
            -P ${check_dir}/compare_spacing.cmake)
  set_tests_properties(${test_name} PROPERTIES TIMEOUT 900 LABELS agreement)
endforeach()

# The packing of the state stores every variable of the registry, and its digit values
# have one canonical form per class of renamings.
# The shared key queue delivers the typed order (what reduces the keystroke
# property under the queued model to the input codes).
# The difference-bound matrices of the timed search mean the point sets they stand for;
# the system uses time only through its timer stamps (the timed search's premise),
# and treats every digit value alike (the digit premise);
# the timed searches' stores lose no point.
# The reader of requirements files makes what each sentence says, and refuses bad input with the line and a caret.
add_executable(doorlock_check_tests check/state_test.cpp check/canonical_test.cpp check/queue_order_test.cpp check/dbm_test.cpp
  check/timing_premise_test.cpp check/zone_stores_test.cpp ${PROJECT_SOURCE_DIR}/check/premise.cpp
  ${PROJECT_SOURCE_DIR}/check/source_tokens.cpp check/digit_premise_test.cpp ${PROJECT_SOURCE_DIR}/check/digit_premise.cpp
  ${PROJECT_SOURCE_DIR}/check/state.cpp ${PROJECT_SOURCE_DIR}/check/canonical.cpp ${PROJECT_SOURCE_DIR}/check/queue_order.cpp
  ${PROJECT_SOURCE_DIR}/check/dbm.cpp ${PROJECT_SOURCE_DIR}/check/zones.cpp ${PROJECT_SOURCE_DIR}/check/pair_store.cpp
  ${PROJECT_SOURCE_DIR}/platform/key_queue.cpp
  check/requirements_parse_test.cpp ${PROJECT_SOURCE_DIR}/check/requirements/parse.cpp
  ${PROJECT_SOURCE_DIR}/check/requirements/tokens.cpp ${PROJECT_SOURCE_DIR}/check/requirements/names.cpp
  ${PROJECT_SOURCE_DIR}/check/requirements/derived.cpp)
target_link_libraries(doorlock_check_tests PRIVATE doorlock_sim GTest::gtest GTest::gtest_main)
# The timed search's premise is read from the system's own sources.
set_property(SOURCE check/timing_premise_test.cpp check/digit_premise_test.cpp check/requirements_parse_test.cpp check/requirements_test.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS DOORLOCK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
gtest_discover_tests(doorlock_check_tests)

# Requirements decided by their observers: the meaning of each scope and
# pattern on the pass grid, and requirements on the real lock's stored graph.
set(doorlock_check_library_sources ${DOORLOCK_CHECK_SOURCES})
list(REMOVE_ITEM doorlock_check_library_sources check/check_main.cpp)
# (the paths relative to the project; the build's own, such as the text of lock.req, are whole already)
list(TRANSFORM doorlock_check_library_sources PREPEND ${PROJECT_SOURCE_DIR}/ REGEX "^[a-z]")
add_library(doorlock_check_library OBJECT ${doorlock_check_library_sources})
add_executable(doorlock_requirements_tests check/requirements_test.cpp check/check_fault_test.cpp
  $<TARGET_OBJECTS:doorlock_check_library>
  $<TARGET_OBJECTS:doorlock_timer_sites_objects>)
target_link_libraries(doorlock_requirements_tests PRIVATE doorlock_sim doorlock_command_line GTest::gtest
  GTest::gtest_main)
# The checker takes printf for the system's trace lines, so the tests are not listed one by one.
add_test(NAME check.requirements_decided_by_their_observers COMMAND doorlock_requirements_tests
  --gtest_filter=-CheckFault.*)
# A fault inside the search reaches the caller, the program's standard output restored.
add_test(NAME check.a_fault_inside_the_search_reaches_the_caller COMMAND doorlock_requirements_tests
  --gtest_filter=CheckFault.*)

# The shipped requirements (requirements/lock.req), the built-in properties'
# sentences and the lock's promises that no built-in property states: all
# hold on the real lock, and each planted fault below breaks its promise and
# no other but those listed with it, with a counterexample that fails at its
# last expect in the faulty doorlock-replay and passes in the real one.
# Listed with them: a digit that locks the lock closes it before any
# auto-lock time (auto-locks); channel 3 for a wrong entry is an
# entry-cancelled alarm no time-out started, at a compared digit
# (entry-times-out, channel-3-waits-for-the-entry-time); an auto-lock whose
# time runs on with the door open can bolt the lock in the pass the door
# opens (a-locked-door-stays-shut); an entry's time-out without channel 3
# leaves the observer counting the cancelled entry's digits, as it ends an
# entry only at its fourth digit or channel 3 (the entry's other promises).
set(lock_req ${PROJECT_SOURCE_DIR}/requirements/lock.req)
# planted_breaks_requirement("FAULT|REQUIREMENT|ALSO" ARGS): the planted fault
# breaks the requirement (and may break the comma-separated others), checked
# with the checker's arguments ARGS (joined by |).
function(planted_breaks_requirement fault args)
  string(REPLACE "|" ";" parts "${fault}")
  list(GET parts 0 name)
  list(GET parts 1 requirement)
  list(GET parts 2 also)
  if(NOT TARGET doorlock-check-${name})
    plant_fault(${name})
  endif()
  check_run(a_planted_${name}_breaks_${requirement}
    -DCHECK=$<TARGET_FILE:doorlock-check-${name}> -DREPLAY=$<TARGET_FILE:doorlock-replay-${name}>
    -DREAL_REPLAY=$<TARGET_FILE:doorlock-replay> "-DARGS=${args}" -DSTATUS=1
    -DPROPERTY=${requirement} -DVERDICT=VIOLATED "-DALSO=${also}")
endfunction()
# One requirement of each pattern, the scopes spread over them (the file a
# requirements file of about twenty is measured with): each decided, one of
# each verdict.
check_run(requirements_of_every_pattern_are_each_decided
  -DCHECK=$<TARGET_FILE:doorlock-check> "-DARGS=--digits|2|--requirements|${check_dir}/pattern_examples.req" -DSTATUS=1
  "-DSTDOUT_CONTAINS=ex-precedence-between          holds vacuously;ex-existence-globally          VIOLATED;ex-recoverable-idle            holds")
check_run(the_real_lock_keeps_the_promises_no_property_states
  -DCHECK=$<TARGET_FILE:doorlock-check> -DREPLAY=$<TARGET_FILE:doorlock-replay>
  "-DARGS=--no-builtin|--requirements|${lock_req}" -DSTATUS=0)
if(planted_faults)
  foreach(fault
      "right_password_ignored_with_door_open|right-password-opens|"
      "first_setting_digit_locks|no-locking-before-password|auto-locks,auto-locks-by-its-timer"
      "wrong_entry_sounds_cancel_channel|wrong-entry-sounds-channel-2|only-a-wrong-entry-sounds-channel-2,entry-times-out,entry-times-out-not-early,channel-3-waits-for-the-entry-time"
      "password_tone_tells|a-compared-digit-sounds-the-tone|"
      "dropped_digit_sounds_tone|only-a-compared-digit-sounds-the-tone|"
      "entry_cancelled_silently|a-timed-out-entry-sounds-channel-3|right-password-opens,wrong-entry-sounds-channel-2,a-compared-digit-sounds-the-tone,entry-times-out"
      "closing_cover_sounds_channel_3|channel-3-waits-for-the-entry-time|entry-times-out-not-early"
      "locked_door_opens_with_cover_open|a-locked-door-stays-shut|"
      "door_open_keeps_auto_lock_time|auto-lock-never-bolts-an-open-door|auto-lock-waits-after-the-door-last-closed,a-locked-door-stays-shut"
      "light_times_from_first_key|light-stays-lit-after-the-last-key|")
    planted_breaks_requirement("${fault}" "--no-builtin|--requirements|${lock_req}")
  endforeach()
endif()

# Planted faults that only a user requirement of a timed pattern catches
# (tests/check/timed_faults.req), one for each timed pattern (the auto-lock's
# time kept when the door opens breaks a bounded invariance and a minimum
# duration): each breaks its requirement, with a
# counterexample that fails at its last expect in the faulty doorlock-replay
# and passes in the real one, while every built-in property and the other
# requirements of the file still hold. The built-in properties bound each
# timer from its own stamp, from above over idle passes: a key that restarts
# one, or a light left on to its time, shows only in what the person sees.
if(planted_faults)
  foreach(fault
      "closing_cover_leaves_light_on|light-out-with-cover|"
      "door_open_keeps_auto_lock_time|closing-door-gives-time|shut-door-stays-open"
      "door_open_keeps_auto_lock_time|shut-door-stays-open|closing-door-gives-time"
      "lock_button_lights_keypad|light-not-kept|")
    planted_breaks_requirement("${fault}" "--requirements|${check_dir}/timed_faults.req")
  endforeach()
  check_run(the_real_lock_keeps_the_timed_requirements_the_planted_faults_break
    -DCHECK=$<TARGET_FILE:doorlock-check> -DREPLAY=$<TARGET_FILE:doorlock-replay>
    "-DARGS=--requirements|${check_dir}/timed_faults.req" -DSTATUS=0)
endif()

# One state per class of digit renamings: the search that keeps them and the
# one that keeps every state (--no-symmetry) give the same verdicts, and
# their states fall into the same classes (tests/check/compare_renamings.cmake).
# The real system over three digit values under each key model (about a
# minute each without the reduction: label "long"), and each planted fault
# that builds a checker over two (label "agreement").
# check_renamings_agree(NAME CHECK ARGS LABELS)
function(check_renamings_agree name check args labels)
  set(test_name check.the_reduced_and_the_full_search_agree_${name})
  set(shared "")
  if(args STREQUAL three_digits_sampled_args AND check STREQUAL "$<TARGET_FILE:doorlock-check>")
    set(shared ${three_digits_sampled_settings})
  endif()
  add_test(NAME ${test_name}
    COMMAND ${CMAKE_COMMAND} -DCHECK=${check} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/check/renamings_${name}
            "-DARGS=${args}" ${shared} -P ${check_dir}/compare_renamings.cmake)
  set_tests_properties(${test_name} PROPERTIES TIMEOUT 1800 LABELS "${labels}")
  if(shared)
    set_tests_properties(${test_name} PROPERTIES FIXTURES_REQUIRED three_digits_sampled)
  endif()
endfunction()
foreach(keys queued none sampled)
  check_renamings_agree(over_three_digits_under_keys_${keys} $<TARGET_FILE:doorlock-check> "--digits|3|--keys|${keys}"
    "agreement;long")
endforeach()
check_renamings_agree(on_the_promises $<TARGET_FILE:doorlock-check> "--digits|2|--promises" "agreement")
# The timed search too, over two digit values here; over three (minutes, gigabytes) in CI
# (.ci/steps/58-check-agreement.sh).
check_renamings_agree(under_spacing_over_two_digits $<TARGET_FILE:doorlock-check> "--digits|2|--spacing|150-250"
  "agreement")
if(planted_faults)
  foreach(agreement ${fault_agreements})
    string(REPLACE "|" ";" parts "${agreement}")
    list(GET parts 0 name)
    check_renamings_agree(on_the_planted_${name} $<TARGET_FILE:doorlock-check-${name}> "--digits|2" "agreement")
    check_renamings_agree(under_spacing_on_the_planted_${name} $<TARGET_FILE:doorlock-check-${name}>
      "--digits|2|--keys|none|--spacing|200-200" "agreement")
  endforeach()
endif()

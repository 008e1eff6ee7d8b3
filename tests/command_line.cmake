# The command-line convention the three programs share (platform/command_line.h):
# --version prints the project's version, every message on standard error
# begins "PROGRAM: error:", every usage error ends with status 2, an option
# given twice is refused naming it, and what can be checked before long work
# is checked first. One row per case: PROGRAM|NAME|ARGS (^-separated)|STATUS|what
# standard error contains (empty: standard output begins with it instead).
set(cli_work ${CMAKE_CURRENT_BINARY_DIR}/command_line)
file(MAKE_DIRECTORY ${cli_work})
file(WRITE ${cli_work}/plain-file "")
set(scenario ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/first_panel.scn)
set(command_line_cases
  "doorlock|prints_its_version|--version|0|"
  "doorlock-replay|prints_its_version|--version|0|"
  "doorlock-check|prints_its_version|--version|0|"
  "doorlock|refuses_an_unknown_option|--bogus|2|doorlock: error: unknown option '--bogus'"
  "doorlock-replay|refuses_an_unknown_option|--bogus|2|doorlock-replay: error: unknown option '--bogus'"
  "doorlock-check|refuses_an_unknown_option|--bogus|2|doorlock-check: error: unknown option '--bogus'"
  "doorlock|refuses_an_option_given_twice|--record^${cli_work}/a.scn^--record^${cli_work}/b.scn|2|doorlock: error: --record given twice"
  "doorlock-replay|refuses_a_flag_given_twice|--cp949^--cp949^${scenario}|2|doorlock-replay: error: --cp949 given twice"
  "doorlock-replay|refuses_an_option_given_twice_in_either_spelling|--check^-j^2^--jobs=3^${scenario}|2|doorlock-replay: error: --jobs given twice"
  "doorlock-check|refuses_an_option_given_twice|--digits^3^--digits^2|2|doorlock-check: error: --digits given twice"
  "doorlock-check|refuses_a_flag_given_twice|--json^--json|2|doorlock-check: error: --json given twice"
  "doorlock-replay|takes_junit_only_with_check|--junit^${cli_work}/r.xml^${scenario}|2|doorlock-replay: error: --junit works with --check only"
  "doorlock-replay|takes_jobs_only_with_check|-j^2^${scenario}|2|doorlock-replay: error: --jobs works with --check only"
  "doorlock-replay|takes_one_to_64_jobs|--check^-j^0^${scenario}|2|doorlock-replay: error: --jobs must be 1 to 64, not '0'"
  "doorlock-replay|needs_a_path_to_check|--check|2|doorlock-replay: error: --check needs a scenario or a folder"
  "doorlock-replay|checks_no_standard_input|--check^-|2|doorlock-replay: error: --check runs files and folders"
  "doorlock-replay|writes_no_waveform_of_a_suite|--check^--vcd^${cli_work}/w.vcd^${scenario}|2|doorlock-replay: error: --vcd writes the waveform of one run"
  "doorlock-check|refuses_an_out_folder_it_cannot_create_before_the_search|--out^/proc/nope|2|doorlock-check: error: /proc/nope: cannot create: No such file or directory"
  "doorlock-check|refuses_an_out_folder_that_is_a_file_before_the_search|--out^${cli_work}/plain-file|2|doorlock-check: error: ${cli_work}/plain-file: cannot create")
foreach(case ${command_line_cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 program)
  list(GET parts 1 name)
  list(GET parts 2 arguments)
  list(GET parts 3 status)
  list(GET parts 4 says)
  string(REPLACE "^" "|" arguments "${arguments}")
  if(NOT says STREQUAL "")
    set(wanted "-DSTDERR_CONTAINS=${says}" -DSTDOUT_EMPTY=1)
  else()
    set(wanted "-DSTDOUT_PREFIX=${program} ${PROJECT_VERSION}" -DSTDERR_EMPTY=1)
  endif()
  if(program STREQUAL "doorlock-check" AND NOT TARGET doorlock-check)
    continue()
  endif()
  add_test(NAME command_line.${program}_${name}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DWORK=${cli_work}/${program}_${name}
            "-DARGS=${arguments}" -DSTATUS=${status} ${wanted}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cli/run_and_check.cmake)
  # The refusals come before any long work: they take a moment.
  set_tests_properties(command_line.${program}_${name} PROPERTIES TIMEOUT 20)
endforeach()

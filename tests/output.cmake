# Every file a program writes where the user points it, into every kind of
# file (tests/output/file_kinds.sh): a table of kinds for each writer.
set(DOORLOCK_FILE_KINDS tests/output/file_kinds.sh)
add_test(NAME output.replay_junit_writes_every_kind_of_file_as_it_should
  COMMAND bash ${PROJECT_SOURCE_DIR}/${DOORLOCK_FILE_KINDS} junit $<TARGET_FILE:doorlock-replay>)
add_test(NAME output.replay_vcd_writes_every_kind_of_file_as_it_should
  COMMAND bash ${PROJECT_SOURCE_DIR}/${DOORLOCK_FILE_KINDS} vcd $<TARGET_FILE:doorlock-replay>)
add_test(NAME output.doorlock_record_writes_every_kind_of_file_as_it_should
  COMMAND bash ${PROJECT_SOURCE_DIR}/${DOORLOCK_FILE_KINDS} record $<TARGET_FILE:doorlock>)
if(TARGET doorlock-check-auto_lock_late)
  add_test(NAME output.check_counterexamples_write_every_kind_of_file_as_they_should
    COMMAND bash ${PROJECT_SOURCE_DIR}/${DOORLOCK_FILE_KINDS} counterexample
            $<TARGET_FILE:doorlock-check-auto_lock_late>)
endif()
add_test(NAME output.a_stopped_check_leaves_no_folder_or_file_it_made
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/output/stopped_check.sh $<TARGET_FILE:doorlock-check>)

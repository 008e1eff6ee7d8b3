# The soundness fuzzer's mutations (tools/soundness_fuzz.py): each kind
# changes one line of the system into a line of its own that compiles, the
# same seed gives the same mutations, and its verdicts are read the right way
# round. The fuzzer itself builds and checks mutants: .ci/steps/57-check-soundness.sh.
find_program(DOORLOCK_PYTHON3 python3)
if(DOORLOCK_PYTHON3)
  add_test(NAME soundness.each_mutation_kind_gives_a_line_of_its_own_and_one_seed_the_same_mutations
    COMMAND ${DOORLOCK_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/soundness/mutations_test.py ${CMAKE_CXX_COMPILER})
  set_tests_properties(soundness.each_mutation_kind_gives_a_line_of_its_own_and_one_seed_the_same_mutations
    PROPERTIES TIMEOUT 120)
endif()

# The docs (README.md and docs/): every relative link and image leads to a
# file and heading that exist, and every doorlock-replay command they show
# runs from the repository's top folder with the exit status they give it.
find_program(DOORLOCK_BASH bash)
find_program(DOORLOCK_PYTHON3 python3)
if(DOORLOCK_PYTHON3)
  add_test(NAME docs.links COMMAND ${DOORLOCK_BASH} ${PROJECT_SOURCE_DIR}/tools/check-links.sh ${PROJECT_SOURCE_DIR})
else()
  message(STATUS "python3 not found: the docs link check is left out")
endif()
add_test(NAME docs.commands
  COMMAND ${DOORLOCK_BASH} ${PROJECT_SOURCE_DIR}/tools/readme-commands.sh $<TARGET_FILE:doorlock-replay> ${PROJECT_SOURCE_DIR})
set_tests_properties(docs.commands PROPERTIES TIMEOUT 300)

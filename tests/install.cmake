# cmake --install: everything in its place, under a prefix and under a
# package's staging folder (tests/install/check.sh).
find_program(DOORLOCK_BASH bash)
if(DOORLOCK_BASH AND TARGET doorlock-check)
  add_test(NAME install.puts_everything_in_place_under_a_prefix_and_a_staging_folder
    COMMAND ${DOORLOCK_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/install/check.sh ${CMAKE_COMMAND}
            ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/install)
endif()

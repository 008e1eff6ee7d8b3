# The man pages (man/): every option a program's --help lists is in its
# page, and every page renders without a warning.
foreach(program doorlock doorlock-replay doorlock-check)
  if(TARGET ${program})
    add_test(NAME man.${program}_page_lists_every_option_of_its_help
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DPAGE=${PROJECT_BINARY_DIR}/man/${program}.1
              -P ${CMAKE_CURRENT_SOURCE_DIR}/man/compare_options.cmake)
  endif()
endforeach()

# The comparison itself finds a missing option: a page without --vcd fails.
file(READ ${PROJECT_SOURCE_DIR}/man/doorlock-replay.1 page)
string(REPLACE "\\-\\-vcd" "" page "${page}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/man/without-vcd.1 "${page}")
add_test(NAME man.a_page_that_lacks_an_option_is_found_out
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:doorlock-replay> -DPAGE=${CMAKE_CURRENT_BINARY_DIR}/man/without-vcd.1
          -P ${CMAKE_CURRENT_SOURCE_DIR}/man/compare_options.cmake)
set_tests_properties(man.a_page_that_lacks_an_option_is_found_out PROPERTIES
  PASS_REGULAR_EXPRESSION "lacks options that --help lists: --vcd")

find_program(DOORLOCK_GROFF groff)
if(DOORLOCK_GROFF)
  file(GLOB DOORLOCK_MAN_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.[1-9])
  foreach(page ${DOORLOCK_MAN_PAGES})
    get_filename_component(name ${page} NAME)
    add_test(NAME man.${name}_renders_without_warnings
      COMMAND ${CMAKE_COMMAND} -DGROFF=${DOORLOCK_GROFF} -DPAGE=${PROJECT_BINARY_DIR}/man/${name}
              -P ${CMAKE_CURRENT_SOURCE_DIR}/man/render.cmake)
  endforeach()
else()
  message(STATUS "groff not found: the man pages' rendering is not checked")
endif()

# The lists of facts: doorlock-scenario(5) names every shared variable with
# every value name its expect takes, doorlock-check(1) every property; the
# build writes them from the tables (tools/man/). The check itself finds a
# page that lacks one: a variable's entry or one of its value names taken out.
if(TARGET doorlock_man_facts)
  add_test(NAME man.scenario_page_lists_every_variable_and_value_name
    COMMAND doorlock_man_facts check variables ${PROJECT_BINARY_DIR}/man/doorlock-scenario.5)
  add_test(NAME man.requirements_page_lists_every_variable_and_value_name
    COMMAND doorlock_man_facts check variables ${PROJECT_BINARY_DIR}/man/doorlock-requirements.5)
  add_test(NAME man.check_page_lists_every_property
    COMMAND doorlock_man_facts check properties ${PROJECT_BINARY_DIR}/man/doorlock-check.1)
  add_test(NAME man.a_page_that_lacks_a_variable_or_value_name_is_found_out
    COMMAND ${CMAKE_COMMAND} -DFACTS=$<TARGET_FILE:doorlock_man_facts>
            -DPAGE=${PROJECT_BINARY_DIR}/man/doorlock-scenario.5 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/man
            -P ${CMAKE_CURRENT_SOURCE_DIR}/man/lacking_facts.cmake)
endif()

# Every page lists its exit statuses, the signals' among them.
foreach(page doorlock.1 doorlock-replay.1 doorlock-check.1)
  add_test(NAME man.${page}_lists_the_exit_statuses_of_signals
    COMMAND ${CMAKE_COMMAND} -DPAGE=${PROJECT_BINARY_DIR}/man/${page} -P ${CMAKE_CURRENT_SOURCE_DIR}/man/signal_statuses.cmake)
endforeach()

# The web page's pure modules (web/shared, web/wave, web/scenario's share
# link and text checks, web/live's key routing), under Node's own test
# runner, when Node is there. The page in a browser is tested by CI
# (tests/web/*.test.js, .ci/steps/80-web.sh).
find_program(DOORLOCK_NODE node)
if(DOORLOCK_NODE)
  file(GLOB DOORLOCK_WEB_UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/unit/*.test.mjs)
  add_test(NAME web.modules COMMAND ${DOORLOCK_NODE} --test ${DOORLOCK_WEB_UNIT_TESTS})
  set_tests_properties(web.modules PROPERTIES TIMEOUT 120)
else()
  message(STATUS "node not found: the web page's module tests are left out")
endif()

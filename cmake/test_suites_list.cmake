# Run by ctest at its start (see test_suites.cmake): adds a test for each suite of the test
# program, or for each test of a suite that starts the game. A filter that selects no test
# fails.
if(NOT EXISTS "${VOSTREL_TEST_PROGRAM}")
  add_test(test_program_is_built "${CMAKE_COMMAND}" -E echo "not built: ${VOSTREL_TEST_PROGRAM}")
  set_tests_properties(test_program_is_built PROPERTIES FAIL_REGULAR_EXPRESSION "not built")
  return()
endif()
execute_process(COMMAND ${VOSTREL_TEST_LAUNCHER} "${VOSTREL_TEST_PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  add_test(test_program_lists_its_tests "${CMAKE_COMMAND}" -E echo "the test list failed (${status}): ${errors}")
  set_tests_properties(test_program_lists_its_tests PROPERTIES FAIL_REGULAR_EXPRESSION "the test list failed")
  return()
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "Run$")
      add_test("${suite}" ${VOSTREL_TEST_LAUNCHER} "${VOSTREL_TEST_PROGRAM}" "--gtest_filter=${suite}.*")
      set_tests_properties("${suite}" PROPERTIES TIMEOUT ${VOSTREL_TEST_TIMEOUT} FAIL_REGULAR_EXPRESSION "Running 0 tests")
    endif()
  elseif(suite MATCHES "Run$" AND line MATCHES "^  ([^ ]+)")
    set(name "${suite}.${CMAKE_MATCH_1}")
    add_test("${name}" ${VOSTREL_TEST_LAUNCHER} "${VOSTREL_TEST_PROGRAM}" "--gtest_filter=${name}")
    # The long runs start first, so that the short suites fill the cores at the end.
    set_tests_properties("${name}" PROPERTIES TIMEOUT ${VOSTREL_RUN_TEST_TIMEOUT} COST 50
                         FAIL_REGULAR_EXPRESSION "Running 0 tests" SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endif()
endforeach()

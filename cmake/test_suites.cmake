# The unit tests run a suite to a process: the tests of one suite share one start of the test
# program (its libraries' loading and relocation cost more than most tests), and each suite
# still runs apart from the others. The tests of the suites that start the game itself
# (named "...Run") run one to a process: each takes long enough that nothing is saved, and
# they spread better over the cores.
#
# The list is read from the test program when ctest starts, like the tests a discovery
# would find. A suite that hangs fails after ten minutes, a test that starts the game (whose
# own runs stop after ten minutes each) after twenty-five (both longer in a sanitizer build,
# see sanitizers.cmake).
function(vostrel_add_test_suites target)
  if(NOT VOSTREL_RUN_TEST_TIME_LIMIT)
    set(VOSTREL_RUN_TEST_TIME_LIMIT 1500)
  endif()
  if(NOT VOSTREL_SUITE_TEST_TIME_LIMIT)
    set(VOSTREL_SUITE_TEST_TIME_LIMIT 600)
  endif()
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(VOSTREL_TEST_PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(VOSTREL_TEST_LAUNCHER [==[$<TARGET_PROPERTY:${target},CROSSCOMPILING_EMULATOR>]==])
set(VOSTREL_TEST_TIMEOUT ${VOSTREL_SUITE_TEST_TIME_LIMIT})
set(VOSTREL_RUN_TEST_TIMEOUT ${VOSTREL_RUN_TEST_TIME_LIMIT})
include([==[${PROJECT_SOURCE_DIR}/cmake/test_suites_list.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

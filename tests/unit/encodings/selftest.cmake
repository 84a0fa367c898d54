# The encoding self-tests: the formula tests in-process, and the command-line
# modes through the driver.
if(TARGET sarnek_selftest)
  add_executable(unit_selftest ${CMAKE_CURRENT_LIST_DIR}/test_selftests.cc)
  target_link_libraries(unit_selftest PRIVATE sarnek_selftest tavik_test_harness GTest::gtest_main)
  add_test(NAME unit_selftest COMMAND unit_selftest)
  set_tests_properties(unit_selftest PROPERTIES LABELS unit)

  add_test(NAME cli_selftest
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/selftest_cli.sh $<TARGET_FILE:tavik>
                   ${PROJECT_SOURCE_DIR}/tests/data/selftest)
  set_tests_properties(cli_selftest PROPERTIES LABELS cli)
endif()

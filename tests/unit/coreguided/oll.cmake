add_executable(unit_oll ${CMAKE_CURRENT_LIST_DIR}/test_oll.cc ${CMAKE_CURRENT_LIST_DIR}/test_msu3.cc)
target_link_libraries(unit_oll PRIVATE sarnek_oll tavik_test_harness GTest::gtest_main)
add_test(NAME unit_oll COMMAND unit_oll)
set_tests_properties(unit_oll PROPERTIES LABELS unit)

add_executable(unit_partmsu3
  ${CMAKE_CURRENT_LIST_DIR}/test_graph.cc
  ${CMAKE_CURRENT_LIST_DIR}/test_partmsu3.cc)
target_link_libraries(unit_partmsu3 PRIVATE sarnek_partmsu3 tavik_test_harness GTest::gtest_main)
add_test(NAME unit_partmsu3 COMMAND unit_partmsu3)
set_tests_properties(unit_partmsu3 PROPERTIES LABELS unit)

add_executable(unit_cluster ${CMAKE_CURRENT_LIST_DIR}/test_cluster.cc)
target_link_libraries(unit_cluster PRIVATE sarnek_cluster tavik_test_harness GTest::gtest_main)
add_test(NAME unit_cluster COMMAND unit_cluster)
set_tests_properties(unit_cluster PROPERTIES LABELS unit)

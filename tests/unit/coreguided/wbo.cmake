add_executable(unit_wbo ${CMAKE_CURRENT_LIST_DIR}/test_wbo.cc ${CMAKE_CURRENT_LIST_DIR}/test_wbo_symmetry.cc)
target_link_libraries(unit_wbo PRIVATE sarnek_wbo tavik_test_harness GTest::gtest_main)
add_test(NAME unit_wbo COMMAND unit_wbo)
set_tests_properties(unit_wbo PROPERTIES LABELS unit)

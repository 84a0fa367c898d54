# Unit tests of the SAT solver, its containers and its differential check
# (a reduced run of the brute-force comparison, so the sanitizer build
# covers it too).
add_executable(unit_sat_solver
  ${CMAKE_CURRENT_LIST_DIR}/test_heap.cc
  ${CMAKE_CURRENT_LIST_DIR}/test_solver.cc
  ${CMAKE_CURRENT_LIST_DIR}/test_solver_faults.cc
  ${CMAKE_CURRENT_LIST_DIR}/test_solver_diff.cc)
target_include_directories(unit_sat_solver PRIVATE ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_CURRENT_LIST_DIR}/../../diff/sat)
target_link_libraries(unit_sat_solver PRIVATE corvalt GTest::gtest_main)
add_test(NAME unit_sat_solver COMMAND unit_sat_solver)
set_tests_properties(unit_sat_solver PROPERTIES LABELS unit)

add_executable(unit_ollmod ${CMAKE_CURRENT_LIST_DIR}/test_ollmod.cc)
target_link_libraries(unit_ollmod PRIVATE sarnek_ollmod tavik_test_harness GTest::gtest_main)
add_test(NAME unit_ollmod COMMAND unit_ollmod)
set_tests_properties(unit_ollmod PROPERTIES LABELS unit)

# The encoding self-tests run from the command line. They read a formula, so
# they sit above the formula library; the encodings themselves do not.
add_library(sarnek_selftest STATIC ${CMAKE_CURRENT_LIST_DIR}/EncodingSelfTests.cc)
target_include_directories(sarnek_selftest PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sarnek_selftest PUBLIC sarnek_encodings sarnek_input)

# Correction-set search (algorithm 8).
add_library(sarnek_bls STATIC ${CMAKE_CURRENT_LIST_DIR}/Alg_BLS.cc)
target_include_directories(sarnek_bls PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sarnek_bls PUBLIC sarnek_anytime)

# Bit-vector search (algorithm 7) with the Verered improvement phase, which
# runs the local search once per process.
add_library(sarnek_obv STATIC ${CMAKE_CURRENT_LIST_DIR}/Alg_OBV.cc ${CMAKE_CURRENT_LIST_DIR}/Verered.cc)
target_include_directories(sarnek_obv PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sarnek_obv PUBLIC sarnek_maxsat sarnek_localsearch)

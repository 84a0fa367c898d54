# Core-guided OLL (algorithm 4 without clustering) and MSU3 (algorithm 2).
add_library(sarnek_oll STATIC ${CMAKE_CURRENT_LIST_DIR}/Alg_OLL.cc ${CMAKE_CURRENT_LIST_DIR}/Alg_MSU3.cc)
target_include_directories(sarnek_oll PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sarnek_oll PUBLIC sarnek_maxsat)

# Partitioned MSU3 (algorithm 3) with the formula partitioning, the formula
# graphs and their community detection.
add_library(sarnek_partmsu3 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Graph.cc
  ${CMAKE_CURRENT_LIST_DIR}/Graph_Communities.cc
  ${CMAKE_CURRENT_LIST_DIR}/MaxSAT_Partition.cc
  ${CMAKE_CURRENT_LIST_DIR}/Alg_PartMSU3.cc
  ${CMAKE_CURRENT_LIST_DIR}/Alg_PartMSU3_Tree.cc)
target_include_directories(sarnek_partmsu3 PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sarnek_partmsu3 PUBLIC sarnek_maxsat)

# Weight clustering of the clustered searches.
add_library(sarnek_cluster STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Cluster.cc
  ${CMAKE_CURRENT_LIST_DIR}/Cluster_DivisiveMaxSeparate.cc
  ${CMAKE_CURRENT_LIST_DIR}/SequenceStatistic.cc)
target_include_directories(sarnek_cluster PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sarnek_cluster PUBLIC sarnek_maxsat)

# Clustered linear search (algorithm 1 with clustering).
add_library(sarnek_linearsu_mod STATIC ${CMAKE_CURRENT_LIST_DIR}/Alg_LinearSU_Mod.cc)
target_include_directories(sarnek_linearsu_mod PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sarnek_linearsu_mod PUBLIC sarnek_anytime sarnek_cluster)

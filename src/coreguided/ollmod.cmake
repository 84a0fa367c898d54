# Clustered OLL (algorithm 4 with clustering).
add_library(sarnek_ollmod STATIC ${CMAKE_CURRENT_LIST_DIR}/Alg_OLL_Mod.cc)
target_include_directories(sarnek_ollmod PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sarnek_ollmod PUBLIC sarnek_oll sarnek_cluster)

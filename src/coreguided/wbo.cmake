add_library(sarnek_wbo STATIC ${CMAKE_CURRENT_LIST_DIR}/Alg_WBO.cc ${CMAKE_CURRENT_LIST_DIR}/Alg_WBO_Symmetry.cc)
target_include_directories(sarnek_wbo PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sarnek_wbo PUBLIC sarnek_maxsat)

# Bit-vector search (algorithm 7) with the Verered improvement phase.
add_library(sarnek_obv STATIC ${CMAKE_CURRENT_LIST_DIR}/Alg_OBV.cc ${CMAKE_CURRENT_LIST_DIR}/Verered.cc)
target_include_directories(sarnek_obv PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sarnek_obv PUBLIC sarnek_maxsat)
# Verered runs the local search once per process when the engine is built.
if(TARGET sarnek_localsearch)
  target_link_libraries(sarnek_obv PUBLIC sarnek_localsearch)
  target_compile_definitions(sarnek_obv PRIVATE SARNEK_OBV_LOCAL_SEARCH=1)
endif()

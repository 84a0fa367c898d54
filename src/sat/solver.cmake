# The SAT solver library. It carries the solver's option objects so every
# program that links a solver also registers its options.
add_library(corvalt STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Solver.cc
  ${CMAKE_CURRENT_LIST_DIR}/SolverSearch.cc
  $<TARGET_OBJECTS:corvalt_solver_options>)
target_include_directories(corvalt PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(corvalt PUBLIC corvalt_base)

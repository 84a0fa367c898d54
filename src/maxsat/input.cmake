# The formula model and the two input readers.
add_library(sarnek_input STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ClauseStore.cc
  ${CMAKE_CURRENT_LIST_DIR}/MaxSATFormula.cc
  ${CMAKE_CURRENT_LIST_DIR}/ParserWCNF.cc
  ${CMAKE_CURRENT_LIST_DIR}/ParserPB.cc)
target_include_directories(sarnek_input PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sarnek_input PUBLIC corvalt_base ZLIB::ZLIB)

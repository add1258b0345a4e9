# krhelp: the help viewer the game starts beside itself, in the run folder.
add_executable(krhelp ${CMAKE_CURRENT_LIST_DIR}/krhelp.cpp)
target_link_libraries(krhelp PRIVATE krgame)
set_target_properties(krhelp PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KR_RUN_DIR})
include(${CMAKE_SOURCE_DIR}/cmake/windows-program.cmake)
kr_windows_program(krhelp "Kettlerain help viewer")

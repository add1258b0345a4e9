# The host demo: two windows on the host window system alone.
add_executable(hostdemo ${CMAKE_CURRENT_LIST_DIR}/hostdemo.cpp)
target_link_libraries(hostdemo PRIVATE krhost)
set_target_properties(hostdemo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KR_RUN_DIR})

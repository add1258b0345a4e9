# Block transfers and pattern fills of the host window system against
# memcpy and memset of the same bytes.
add_executable(bench_host_blit ${CMAKE_CURRENT_LIST_DIR}/host_blit.cpp)
target_link_libraries(bench_host_blit PRIVATE krhost)

# Scrolling a list box by one line through its scroll bar against redrawing
# the whole list, on the headless host.
add_executable(bench_listbox ${CMAKE_CURRENT_LIST_DIR}/listbox_bench.cpp)
target_link_libraries(bench_listbox PRIVATE krtk)

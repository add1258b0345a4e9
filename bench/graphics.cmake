# Software renderer fills and copies against memset / memcpy of the same
# bytes, and the masked Bitmap stamp on a headless window against pixman.
add_executable(bench_graphics ${CMAKE_CURRENT_LIST_DIR}/graphics_bench.cpp)
target_link_libraries(bench_graphics PRIVATE krtk PkgConfig::PIXMAN)
add_executable(bench_stamp ${CMAKE_CURRENT_LIST_DIR}/stamp_bench.cpp)
target_link_libraries(bench_stamp PRIVATE krtk PkgConfig::PIXMAN)

add_executable(region_bench ${CMAKE_CURRENT_SOURCE_DIR}/region_bench.cpp)
target_link_libraries(region_bench PRIVATE krtk PkgConfig::PIXMAN)

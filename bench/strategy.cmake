# The computer's two strategies played against every scenario map.
add_executable(bench_strategy ${CMAKE_CURRENT_SOURCE_DIR}/strategy.cpp)
target_link_libraries(bench_strategy PRIVATE krgame)
target_compile_definitions(bench_strategy PRIVATE KR_DATA_DIR="${CMAKE_SOURCE_DIR}/data")

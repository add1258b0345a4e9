# The real program in a real window (its own Xvfb, the sdl backend) and on the
# headless backend: start-up, marker clicks, the strike animation and peak
# memory of whole wars, against their goals.
if(TARGET kettlerain)
  add_executable(bench_window ${CMAKE_CURRENT_LIST_DIR}/bench_window.cpp)
  target_compile_definitions(bench_window PRIVATE KR_GAME="$<TARGET_FILE:kettlerain>"
                                                  KR_RUN_DIR="${KR_RUN_DIR}")
  add_dependencies(bench_window kettlerain kr_maps kr_sounds)
endif()

# The real program in a real window (its own Xvfb, the sdl backend) and on the
# headless backend: start-up, marker clicks, the strike animation and peak
# memory of whole wars, against their goals.
if(TARGET kettlerain)
  add_executable(bench_window ${CMAKE_CURRENT_LIST_DIR}/bench_window.cpp)
  target_compile_definitions(bench_window PRIVATE KR_GAME="$<TARGET_FILE:kettlerain>"
                                                  KR_RUN_DIR="${KR_RUN_DIR}")
  add_dependencies(bench_window kettlerain kr_maps kr_sounds)
  # The bare SDL2 window it compares the first frame with, and clicks sent
  # through XTEST and seen through DAMAGE.
  pkg_check_modules(KR_BENCH_X IMPORTED_TARGET sdl2 x11 xtst xdamage)
  if(KR_BENCH_X_FOUND)
    target_link_libraries(bench_window PRIVATE PkgConfig::KR_BENCH_X)
    target_compile_definitions(bench_window PRIVATE KR_BENCH_X=1)
  endif()
endif()

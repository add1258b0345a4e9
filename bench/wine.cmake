# The Windows program's window under Wine against a minimal GDI program in
# the same run (bench/bench_wine.sh): first frame, click to paint and peak
# working set. Windows trees only.
if(KR_TARGET STREQUAL windows AND TARGET kettlerain)
  add_executable(gdi_peer WIN32 ${CMAKE_CURRENT_LIST_DIR}/gdi_peer.cpp)
  target_link_libraries(gdi_peer PRIVATE user32 gdi32)
  set_target_properties(gdi_peer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()

# The real-window test: the host demo on the sdl backend under its own Xvfb,
# driven by xdotool and checked with an ImageMagick screenshot.
add_test(NAME host_real_window
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/real_window_test.sh $<TARGET_FILE:hostdemo>
                 ${CMAKE_CURRENT_BINARY_DIR}/real_window)
set_tests_properties(host_real_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS "xvfb")

# The same demo driven by an input script on the headless backend.
add_test(NAME host_headless_demo
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/headless_demo_test.sh $<TARGET_FILE:hostdemo>
                 ${CMAKE_CURRENT_BINARY_DIR}/headless_demo)

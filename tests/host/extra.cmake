# Real windows, shell-driven runs and X11: Linux's alone.
if(NOT KR_TARGET STREQUAL linux)
  return()
endif()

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

# X errors about windows that went away do not end a program on the sdl
# backend; other X errors still do.
add_executable(x_error_probe ${CMAKE_CURRENT_LIST_DIR}/x_error_probe.cpp)
target_link_libraries(x_error_probe PRIVATE krhost X11)
add_test(NAME host_x_errors
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/x_errors_test.sh $<TARGET_FILE:x_error_probe>
                 ${CMAKE_CURRENT_BINARY_DIR}/x_errors)
set_tests_properties(host_x_errors PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60 LABELS "xvfb")

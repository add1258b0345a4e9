# The real-window test: the app demo on the sdl backend under its own Xvfb,
# driven by xdotool and checked with an ImageMagick screenshot.
if(TARGET appdemo)
  add_test(NAME app_real_window
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/real_window_test.sh $<TARGET_FILE:appdemo>
                   ${CMAKE_CURRENT_BINARY_DIR}/real_window)
  set_tests_properties(app_real_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS "xvfb")
endif()

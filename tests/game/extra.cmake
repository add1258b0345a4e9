# End-to-end tests of the real program: a whole war replayed on the headless
# backend, and a first turn in a real window under Xvfb.
if(TARGET kettlerain)
  add_test(NAME game_play_headless
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/play_headless_test.sh $<TARGET_FILE:kettlerain>
                   ${KR_RUN_DIR} ${CMAKE_CURRENT_BINARY_DIR}/play_headless)
  set_tests_properties(game_play_headless PROPERTIES TIMEOUT 180)
  add_test(NAME game_play_real_window
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/play_real_window_test.sh $<TARGET_FILE:kettlerain>
                   ${KR_RUN_DIR} ${CMAKE_CURRENT_BINARY_DIR}/play_real_window)
  set_tests_properties(game_play_real_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS "xvfb")
endif()

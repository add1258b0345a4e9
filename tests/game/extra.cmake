# End-to-end tests of the real program: a whole war replayed on the headless
# backend, and a first turn in a real window under Xvfb.
if(TARGET kettlerain AND KR_TARGET STREQUAL linux)
  add_test(NAME game_play_headless
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/play_headless_test.sh $<TARGET_FILE:kettlerain>
                   ${KR_RUN_DIR} ${CMAKE_CURRENT_BINARY_DIR}/play_headless)
  set_tests_properties(game_play_headless PROPERTIES TIMEOUT 180)
  add_test(NAME game_keys_headless
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/keys_headless_test.sh $<TARGET_FILE:kettlerain>
                   ${KR_RUN_DIR} ${CMAKE_CURRENT_BINARY_DIR}/keys_headless)
  set_tests_properties(game_keys_headless PROPERTIES TIMEOUT 180)
  add_test(NAME game_loads_sdl_when_it_starts
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sdl_library_test.sh $<TARGET_FILE:kettlerain>
                   ${KR_RUN_DIR} ${CMAKE_CURRENT_BINARY_DIR}/sdl_library)
  set_tests_properties(game_loads_sdl_when_it_starts PROPERTIES TIMEOUT 120)
  add_test(NAME game_play_real_window
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/play_real_window_test.sh $<TARGET_FILE:kettlerain>
                   ${KR_RUN_DIR} ${CMAKE_CURRENT_BINARY_DIR}/play_real_window)
  set_tests_properties(game_play_real_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS "xvfb")
  add_test(NAME game_scale_real_window
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/scale_real_window_test.sh $<TARGET_FILE:kettlerain>
                   ${KR_RUN_DIR} ${CMAKE_CURRENT_BINARY_DIR}/scale_real_window)
  set_tests_properties(game_scale_real_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180 LABELS "xvfb")
  # The same on a Wayland compositor: weston nested in a private Xvfb.
  if(KR_HAVE_WAYLAND)
    add_test(NAME game_play_wayland
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/play_wayland_test.sh $<TARGET_FILE:kettlerain>
                     ${KR_RUN_DIR} ${CMAKE_CURRENT_BINARY_DIR}/play_wayland)
    set_tests_properties(game_play_wayland PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180 LABELS "xvfb;wayland")
    add_test(NAME game_scale_wayland
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/scale_wayland_test.sh $<TARGET_FILE:kettlerain>
                     ${KR_RUN_DIR} ${CMAKE_CURRENT_BINARY_DIR}/scale_wayland)
    set_tests_properties(game_scale_wayland PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180 LABELS "xvfb;wayland")
  endif()
  add_test(NAME game_no_display_says_so
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/no_display_test.sh $<TARGET_FILE:kettlerain>
                   ${CMAKE_CURRENT_BINARY_DIR}/no_display)
  set_tests_properties(game_no_display_says_so PROPERTIES TIMEOUT 60)
endif()
# The scenario screen's test reads the maps from the run folder.
if(TARGET game_tests AND TARGET kr_maps)
  add_dependencies(game_tests kr_maps)
endif()

# ---- assets: the drawn pictures, the synthesised sounds and the help viewer ----
if(TARGET game_tests)
  target_compile_definitions(game_tests PRIVATE KR_PICTURE_DIR="${CMAKE_BINARY_DIR}/pictures"
                                                KR_RUN_DIR="${KR_RUN_DIR}")
  add_dependencies(game_tests kr_pictures kr_sounds)
endif()
if(TARGET krhelp)
  add_test(NAME krhelp_prints_the_introduction
           COMMAND krhelp --print ${CMAKE_SOURCE_DIR}/data/help.hlp introduction)
  set_tests_properties(krhelp_prints_the_introduction PROPERTIES PASS_REGULAR_EXPRESSION "^Introduction\n\nWelcome to Kettlerain")
  add_test(NAME krhelp_prints_the_keys
           COMMAND krhelp --print ${CMAKE_SOURCE_DIR}/data/help.hlp keys)
  set_tests_properties(krhelp_prints_the_keys PROPERTIES PASS_REGULAR_EXPRESSION
                       "^Keys\n\nThe whole war can be played from the keyboard.*Enter fires, as FIRE does.*--record FILE")
  # List items under "  * ", their wrapped lines under four spaces; a line
  # starting with another dash, or with a minus sign before a number, is text.
  add_test(NAME krhelp_prints_list_items
           COMMAND krhelp --print ${CMAKE_CURRENT_LIST_DIR}/krhelp_items.hlp items)
  set_tests_properties(krhelp_prints_list_items PROPERTIES PASS_REGULAR_EXPRESSION
                       "\nBefore the list\\.\n  \\* A first item whose text is long enough to run past the seventy-two\n    characters of one printed line\\.\n  \\* Second\\.\n— A dash of another kind starts this line\\. -5 degrees starts this one\\.\n$")
  # The contents: every topic's title, one a line, and nothing after them.
  add_test(NAME krhelp_contents_list_every_topic
           COMMAND krhelp --print ${CMAKE_CURRENT_LIST_DIR}/krhelp_items.hlp nosuch)
  set_tests_properties(krhelp_contents_list_every_topic PROPERTIES PASS_REGULAR_EXPRESSION
                       "No help was found for \"nosuch\"[^\n]*\n\nItems\nMore\n$")
  add_test(NAME krhelp_unknown_keyword_lists_topics
           COMMAND krhelp --print ${CMAKE_SOURCE_DIR}/data/help.hlp nosuch)
  set_tests_properties(krhelp_unknown_keyword_lists_topics PROPERTIES
                       PASS_REGULAR_EXPRESSION "No help was found for \"nosuch\"[^\n]*\n\nIntroduction\nStarting a war")
endif()

# A cross tree's program plays the scripted war as the Linux program does:
# the same trace apart from addresses and the same game.sav, with one seed.
if(TARGET kettlerain AND CMAKE_CROSSCOMPILING)
  set(KR_LINUX_PROGRAM "" CACHE FILEPATH "The Linux tree's kettlerain, for the cross tree's war test")
  add_test(NAME game_war_as_on_linux
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/cross_war_test.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
                   $<TARGET_FILE:kettlerain> ${KR_RUN_DIR} ${CMAKE_CURRENT_BINARY_DIR}/war_as_on_linux
                   ${KR_LINUX_PROGRAM})
  set_tests_properties(game_war_as_on_linux PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 LABELS cross)
endif()

# The real-window test: the app demo on the sdl backend under its own Xvfb,
# driven by xdotool and checked with an ImageMagick screenshot.
if(TARGET appdemo AND KR_TARGET STREQUAL linux)
  add_test(NAME app_real_window
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/real_window_test.sh $<TARGET_FILE:appdemo>
                   ${CMAKE_CURRENT_BINARY_DIR}/real_window)
  set_tests_properties(app_real_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS "xvfb")
endif()

# The font tests read the bitmap fonts the build draws (krmkfont): from a
# home folder of fonts on disk, and "krpack" 12 from the test program's own
# resource archive.
if(TARGET app_tests AND TARGET kr_test_fonts)
  add_dependencies(app_tests kr_test_fonts)
  target_compile_definitions(app_tests PRIVATE KR_TEST_FONTS="${KR_TEST_FONTS}")
  if(COMMAND kr_pack)
    set(f ${KR_PACKED_FONTS})
    kr_pack(app_tests
      fonts/krpack/12.txt=${f}/krpack/12.txt
      fonts/krpack/12/00000000.png=${f}/krpack/12/00000000.png
      DEPENDS kr_test_fonts)
  endif()
endif()

# krmkfont makes the folders above its fonts itself, whichever generator
# runs it: a fresh folder two levels down.
if(TARGET krmkfont)
  add_test(NAME krmkfont_makes_parent_folders
           COMMAND ${CMAKE_COMMAND} -D MKFONT=$<TARGET_FILE:krmkfont> -D OUT=${CMAKE_CURRENT_BINARY_DIR}/mkfont_parents
                   "-D EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                   -P ${CMAKE_CURRENT_LIST_DIR}/mkfont_parents.cmake)
endif()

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

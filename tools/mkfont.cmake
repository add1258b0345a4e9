# krmkfont: a bitmap font drawn from a host font (description and PNG sheets).
add_executable(krmkfont ${CMAKE_CURRENT_LIST_DIR}/mkfont.cpp)
target_link_libraries(krmkfont PRIVATE krhost PkgConfig::LIBPNG)

# The small bitmap fonts the tests read, in a folder laid out like a home
# folder ($HOME/apps/app/fonts/...): "krtest" 16 in 17 blocks with a bold
# variant of block 0 and a bitmap "unifont" 16 (the default font) with a
# block "krtest" lacks; and, in a folder of its own, "krpack" 12 for the
# tests' resource archive.
set(KR_TEST_FONTS ${CMAKE_BINARY_DIR}/testfonts CACHE INTERNAL "home folder of the test fonts")
set(KR_PACKED_FONTS ${CMAKE_BINARY_DIR}/testfonts_packed CACHE INTERNAL "fonts for test archives")
set(fonts ${KR_TEST_FONTS}/apps/app/fonts)
set(KR_TEST_FONT_FILES ${fonts}/krtest/16.txt ${fonts}/krtest/16b.txt ${fonts}/unifont/16.txt
    ${KR_PACKED_FONTS}/krpack/12.txt ${KR_PACKED_FONTS}/krpack/12/00000000.png
    CACHE INTERNAL "test font files")
add_custom_command(OUTPUT ${KR_TEST_FONT_FILES}
  COMMAND krmkfont ${fonts} krtest 16 "DejaVu Sans" blocks 0,100,200,300,400,500,600,700,800,900,a00,b00,c00,d00,e00,f00,1000
  COMMAND krmkfont ${fonts} krtest 16 "DejaVu Sans" bold
  COMMAND krmkfont ${fonts} unifont 16 "DejaVu Sans Mono" blocks 0,2000
  COMMAND krmkfont ${KR_PACKED_FONTS} krpack 12 "Liberation Serif"
  DEPENDS krmkfont
  COMMENT "Drawing the test bitmap fonts"
  VERBATIM)
add_custom_target(kr_test_fonts ALL DEPENDS ${KR_TEST_FONT_FILES})

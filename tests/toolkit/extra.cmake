# The toolkit test program carries a resource archive of its own, so that the
# archive tests can read members from the running program's file.
if(TARGET toolkit_tests AND COMMAND kr_pack)
  set(m ${CMAKE_CURRENT_SOURCE_DIR}/archive_members)
  kr_pack(toolkit_tests
    ${m}/blast.gif
    ${m}/city.gif
    fonts/unifont16.txt=${m}/unifont16.txt
    x/y/fonts/unifont16.txt=${m}/unifont16_deep.txt
    é.gif=${m}/e_acute.gif
    ${m}/ab.gif
    ${m}/empty.bin
    sub/city.gif=${m}/city2.gif)
  target_compile_definitions(toolkit_tests PRIVATE KR_ARCHIVE_MEMBERS="${m}")
endif()

# Golden pictures of shapes and laid-out text (golden/*.png). The text page
# uses the build's test fonts. `cmake --build <dir> --target golden` rewrites
# the pictures from the current code: look at them before committing.
if(TARGET toolkit_tests AND TARGET kr_test_fonts)
  target_link_libraries(toolkit_tests PRIVATE PkgConfig::LIBPNG)
  target_include_directories(toolkit_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools)
  target_compile_definitions(toolkit_tests PRIVATE
    KR_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/golden" KR_TEST_FONTS="${KR_TEST_FONTS}")
  add_dependencies(toolkit_tests kr_test_fonts)
  add_custom_target(golden
    COMMAND ${CMAKE_COMMAND} -E env KR_GOLDEN_WRITE=${CMAKE_CURRENT_SOURCE_DIR}/golden
            $<TARGET_FILE:toolkit_tests> --gtest_filter=Golden.*
    DEPENDS toolkit_tests kr_test_fonts
    COMMENT "Rewriting the golden pictures in tests/toolkit/golden"
    VERBATIM)
endif()

# Text layout, ellipses and polygons on an Image against one fill_rect of the
# same number of pixels. Reads the build's test fonts.
add_executable(text_bench ${CMAKE_CURRENT_LIST_DIR}/text_bench.cpp)
target_link_libraries(text_bench PRIVATE krtk)
target_compile_definitions(text_bench PRIVATE KR_TEST_FONTS="${KR_TEST_FONTS}")
if(TARGET kr_test_fonts)
  add_dependencies(text_bench kr_test_fonts)
endif()

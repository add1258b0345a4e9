# Picture decoding against the peers: our GIF reader against giflib, our PNG
# reader against libpng asked for the same pixels, our JPEG reader against a
# plain libjpeg read. Pictures are made by ImageMagick at run time; the
# game's own pictures are those the build draws.
find_library(KR_GIFLIB gif)
if(KR_GIFLIB)
  include(${CMAKE_SOURCE_DIR}/tools/mkpictures_files.cmake)
  add_executable(imagefiles_bench ${CMAKE_CURRENT_LIST_DIR}/imagefiles_bench.cpp)
  target_compile_definitions(imagefiles_bench PRIVATE KR_PICTURE_DIR="${KR_PICTURE_DIR}")
  # The code stream writer of the tests.
  target_include_directories(imagefiles_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/imagefiles)
  target_link_libraries(imagefiles_bench PRIVATE krtk ${KR_GIFLIB} PkgConfig::LIBPNG JPEG::JPEG)
endif()

# Picture decoding against the peers: our GIF reader against giflib, our PNG
# reader against a plain libpng read. Pictures are made by ImageMagick at run
# time.
find_library(KR_GIFLIB gif)
if(KR_GIFLIB)
  add_executable(imagefiles_bench ${CMAKE_CURRENT_LIST_DIR}/imagefiles_bench.cpp)
  target_link_libraries(imagefiles_bench PRIVATE krtk ${KR_GIFLIB} PkgConfig::LIBPNG)
endif()

# Fuzz targets of the picture readers: image_read_stream (GIF, PNG and JPEG
# seeds) and the GIF library's whole-file read. The seeds are written at
# build time by a small program with our GIF writer, libpng and libjpeg.
set(kr_seed_dir ${CMAKE_CURRENT_BINARY_DIR}/imagefiles-seeds)
add_executable(imagefiles_make_seeds ${CMAKE_CURRENT_LIST_DIR}/imagefiles_make_seeds.cpp)
target_include_directories(imagefiles_make_seeds PRIVATE ${CMAKE_SOURCE_DIR}/tests/imagefiles)
target_link_libraries(imagefiles_make_seeds PRIVATE krtk PkgConfig::LIBPNG JPEG::JPEG)
add_custom_command(OUTPUT ${kr_seed_dir}/stamp
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${kr_seed_dir}
                   COMMAND imagefiles_make_seeds ${kr_seed_dir}
                   COMMAND ${CMAKE_COMMAND} -E touch ${kr_seed_dir}/stamp
                   DEPENDS imagefiles_make_seeds)
add_custom_target(imagefiles_seeds ALL DEPENDS ${kr_seed_dir}/stamp)

kr_fuzz_target(image_read_stream_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_read_stream_fuzz.cpp
  LIBS krtk
  CORPUS ${kr_seed_dir})
kr_fuzz_target(gif_read_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gif_read_fuzz.cpp
  LIBS krtk
  CORPUS ${kr_seed_dir})
# It also decodes the input as a bare code stream with the plain decoder of
# the tests and compares the rows.
target_include_directories(gif_read_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/imagefiles)

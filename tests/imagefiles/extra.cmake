# The reader tests write their PNG and JPEG fixtures with libpng and libjpeg.
if(TARGET imagefiles_tests)
  target_link_libraries(imagefiles_tests PRIVATE PkgConfig::LIBPNG JPEG::JPEG)
endif()

# Comparison with the peers on pictures made by ImageMagick at test time:
# giflib, libpng and stb_image decode the same files as our readers.
find_program(KR_CONVERT convert HINTS /usr/bin)
find_library(KR_GIFLIB gif)
find_path(KR_STB_INCLUDE stb_image.h PATH_SUFFIXES stb)
if(KR_CONVERT AND KR_GIFLIB AND KR_STB_INCLUDE)
  add_executable(imagefiles_peer_tests ${CMAKE_CURRENT_LIST_DIR}/peer/peer_compare.cpp)
  target_include_directories(imagefiles_peer_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${KR_STB_INCLUDE})
  target_compile_definitions(imagefiles_peer_tests PRIVATE KR_CONVERT="${KR_CONVERT}")
  target_link_libraries(imagefiles_peer_tests PRIVATE krtk ${KR_GIFLIB} PkgConfig::LIBPNG JPEG::JPEG
                        GTest::gtest)
  target_include_directories(imagefiles_peer_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  kr_discover_tests(imagefiles_peer_tests)
else()
  message(STATUS "imagefiles peer comparison skipped: needs ImageMagick convert, giflib and stb_image")
endif()

# The readers under the checked allocator, installed before anything else.
add_executable(imagefiles_memory_tests ${CMAKE_CURRENT_LIST_DIR}/memory/checked_memory.cpp)
target_include_directories(imagefiles_memory_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(imagefiles_memory_tests PRIVATE krtk PkgConfig::LIBPNG JPEG::JPEG GTest::gtest)
target_include_directories(imagefiles_memory_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
kr_discover_tests(imagefiles_memory_tests)

# krmkpictures: draws the game's twelve pictures as GIF files at build time.
add_executable(krmkpictures ${CMAKE_CURRENT_LIST_DIR}/mkpictures.cpp)
target_link_libraries(krmkpictures PRIVATE krtk)

include(${CMAKE_CURRENT_LIST_DIR}/mkpictures_files.cmake)
add_custom_command(OUTPUT ${KR_PICTURE_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KR_PICTURE_DIR}
  COMMAND krmkpictures ${KR_PICTURE_DIR}
  DEPENDS krmkpictures
  COMMENT "Drawing the game's pictures"
  VERBATIM)
add_custom_target(kr_pictures ALL DEPENDS ${KR_PICTURE_FILES})

# krmkicon: draws the game's icon at the desktop's sizes as PNG files.
add_executable(krmkicon ${CMAKE_CURRENT_LIST_DIR}/mkicon.cpp)
target_link_libraries(krmkicon PRIVATE krgame PkgConfig::LIBPNG)
target_include_directories(krmkicon PRIVATE ${CMAKE_CURRENT_LIST_DIR})

set(KR_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(KR_ICON_SIZES 32 48 64 128 256)
set(KR_ICON_FILES)
foreach(s ${KR_ICON_SIZES})
  list(APPEND KR_ICON_FILES ${KR_ICON_DIR}/${s}x${s}/apps/kettlerain.png)
endforeach()
add_custom_command(OUTPUT ${KR_ICON_FILES}
  COMMAND krmkicon ${KR_ICON_DIR} ${KR_ICON_SIZES}
  DEPENDS krmkicon
  COMMENT "Drawing the game's icon"
  VERBATIM)
add_custom_target(kr_icons ALL DEPENDS ${KR_ICON_FILES})
set(KR_ICON_DIR ${KR_ICON_DIR} PARENT_SCOPE)
set(KR_ICON_SIZES ${KR_ICON_SIZES} PARENT_SCOPE)

# The game's twelve pictures as the build draws them: KR_PICTURE_DIR and
# KR_PICTURE_FILES, for the drawing rule and for packing them into the game.
set(KR_PICTURE_DIR ${CMAKE_BINARY_DIR}/pictures)
set(_kr_pictures "")
foreach(n mush mush2 city dcity grass ques cross1 crater blast smoke1 smoke2 fire)
  list(APPEND _kr_pictures ${KR_PICTURE_DIR}/${n}.gif)
endforeach()
set(KR_PICTURE_FILES ${_kr_pictures})

# The pictures ride in the program's resource archive, under their file
# names ("mush.gif", ...). Included from game/CMakeLists.txt after the
# kettlerain target is made.
include(${CMAKE_SOURCE_DIR}/tools/mkpictures_files.cmake)
kr_pack(kettlerain ${KR_PICTURE_FILES} DEPENDS kr_pictures)

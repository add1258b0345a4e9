# helpdoc_parse (the help viewer's reader) on arbitrary bytes; the help file
# and the maps are the seeds.
kr_fuzz_target(helpdoc_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/helpdoc_fuzz.cpp
  LIBS krgame
  CORPUS ${CMAKE_SOURCE_DIR}/data)

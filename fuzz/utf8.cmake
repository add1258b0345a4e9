kr_fuzz_target(utf8_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/utf8_fuzz.cpp
  LIBS krtk
  CORPUS ${kr_corpus}/utf8)

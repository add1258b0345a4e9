kr_fuzz_target(archive_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/archive_fuzz.cpp
  LIBS krtk
  CORPUS ${kr_corpus}/archive)

# The font description reader on arbitrary bytes; seeds: small descriptions.
kr_fuzz_target(fontdesc_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fontdesc_fuzz.cpp
  LIBS krtk
  CORPUS ${kr_corpus}/fontdesc)

kr_fuzz_target(wav_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/wav_fuzz.cpp
  LIBS krhost
  CORPUS ${kr_corpus}/wav)

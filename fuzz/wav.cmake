kr_fuzz_target(wav_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/wav_fuzz.cpp
  LIBS krhost
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/wav)

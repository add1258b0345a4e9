# Input scripts and recordings on arbitrary bytes: read as a shared
# recording would be and played against a headless window; a recording
# from the game and a script of every step are the seeds.
kr_fuzz_target(script_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/script_fuzz.cpp
  LIBS krhost
  CORPUS ${kr_corpus}/script)

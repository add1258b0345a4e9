# read_scnfile on arbitrary bytes; the shipped maps are the seeds.
kr_fuzz_target(scenario_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scenario_fuzz.cpp
  LIBS krgame
  CORPUS ${CMAKE_SOURCE_DIR}/data)

# krmksounds: synthesises the game's four sounds into the run folder.
add_executable(krmksounds ${CMAKE_CURRENT_LIST_DIR}/mksounds.cpp)
set(KR_SOUND_FILES ${KR_RUN_DIR}/crunch.wav ${KR_RUN_DIR}/cheer.wav ${KR_RUN_DIR}/boo.wav ${KR_RUN_DIR}/taps.wav)
add_custom_command(OUTPUT ${KR_SOUND_FILES}
  COMMAND krmksounds ${KR_RUN_DIR}
  DEPENDS krmksounds
  COMMENT "Synthesising the game's sounds"
  VERBATIM)
add_custom_target(kr_sounds ALL DEPENDS ${KR_SOUND_FILES})

# Runs krmkfont into OUT/a/b, which does not exist yet, and checks that the
# description and the first sheet were written there. EMULATOR runs the
# program of a cross tree.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${EMULATOR} ${MKFONT} ${OUT}/a/b krtest 12 "DejaVu Sans" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "krmkfont failed: ${rc}")
endif()
foreach(f ${OUT}/a/b/krtest/12.txt ${OUT}/a/b/krtest/12/00000000.png)
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "krmkfont did not write ${f}")
  endif()
endforeach()

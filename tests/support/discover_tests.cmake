# Run after a test program is built: lists its tests (--gtest_list_tests) and
# writes a CTest file that registers each as its own CTest test, run by
# filter. The verdict comes from the exit status alone (see test_main.h):
# 0 passed, 77 skipped, anything else failed. No output text is matched, so a
# failing test whose message happens to contain GoogleTest's own words is
# still a failure.
#
# -D PROGRAM=<test program> -D WORKDIR=<folder tests run in>
# -D OUT=<CTest file to write> -D TIMEOUT=<seconds to list the tests>
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}" TIMEOUT ${TIMEOUT}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "Listing the tests of ${PROGRAM} failed (${status}):\n${listing}")
endif()

# Only names are kept; the rest of a line may hold any text, so characters
# that mean something in a CMake list are taken out before splitting.
string(REGEX REPLACE "[][;\\\\]" "_" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)" AND NOT suite STREQUAL "")
    set(name "${suite}.${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${name}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
      " SKIP_RETURN_CODE 77)\n")
    if(name MATCHES "(^|\\.)DISABLED_")
      string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
    endif()
  endif()
endforeach()
file(WRITE "${OUT}" "${script}")

#!/usr/bin/env bash
# Runs a whole GoogleTest program of a cross tree under its emulator as one
# test. Passed only when the program both exits 0 and reaches its end: it
# must print GoogleTest's closing "... ran." line, and GoogleTest, which makes
# TEST_PREMATURE_EXIT_FILE when the tests start, must have removed it again,
# so a program that exits early from inside a test (with status 0 or not)
# fails.
# Exits 77 when every test that ran skipped itself. Lists the skipped tests
# with their reasons at the end.
# Usage: run_suite.sh EMULATOR PROGRAM [ARGS...]
set -uo pipefail
emulator=$1 program=$2
shift 2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kr-suite.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
marker=$scratch/running out=$scratch/output
# Into a file, not a pipe: a process the program leaves behind (Wine's
# server, a program it started) may hold its output open long after it ends.
# Bounded here: a program that hangs (at exit, say) is ended, not waited for.
GTEST_COLOR=no TEST_PREMATURE_EXIT_FILE=$marker timeout -k 10 "${KR_SUITE_TIMEOUT:-280}" \
  "$emulator" "$program" "$@" > "$out" 2>&1 < /dev/null
status=$?
cat "$out"
[ "$status" = 124 ] && echo "run_suite: $(basename "$program") did not end within ${KR_SUITE_TIMEOUT:-280} s"
if ! grep -q '^\[==========\] .* ran\.' "$out" && [ "$status" = 0 -o "$status" = 77 ]; then
  echo "run_suite: $(basename "$program") never said its tests ran (status $status)"
  exit 1
fi
if [ -e "$marker" ] && [ "$status" = 0 -o "$status" = 77 ]; then
  echo "run_suite: $(basename "$program") ended before its last test (status $status)"
  exit 1
fi
# The skips, each with the message it gave (the line before "[  SKIPPED ]").
awk '/^\[ RUN      \]/ { msg = "" } /^\[  SKIPPED \] [A-Za-z_0-9\/]+\.[A-Za-z_0-9\/]+ \(/ { print "run_suite: skipped " $4 ": " msg; next }
     !/^\[/ && NF { msg = $0 }' "$out" | sort -u
exit "$status"

#!/usr/bin/env bash
# Runs a whole GoogleTest program of a cross tree under its emulator as one
# test. Passed only when the program both exits 0 and reaches its end:
# GoogleTest removes TEST_PREMATURE_EXIT_FILE on a normal finish, so a
# program that exits early from inside a test (with status 0 or not) fails.
# Exits 77 when every test that ran skipped itself. Lists the skipped tests
# with their reasons at the end.
# Usage: run_suite.sh EMULATOR PROGRAM [ARGS...]
set -uo pipefail
emulator=$1 program=$2
shift 2
marker=$(mktemp "${TMPDIR:-/tmp}/kr-suite.XXXXXX")
out=$(mktemp "${TMPDIR:-/tmp}/kr-suite-out.XXXXXX")
trap 'rm -f "$marker" "$out"' EXIT
TEST_PREMATURE_EXIT_FILE=$marker "$emulator" "$program" "$@" 2>&1 | tee "$out"
status=${PIPESTATUS[0]}
if [ -e "$marker" ] && [ "$status" = 0 -o "$status" = 77 ]; then
  echo "run_suite: $(basename "$program") ended before its last test (status $status)"
  exit 1
fi
# The skips, each with the message it gave (the line before "[  SKIPPED ]").
awk '/^\[ RUN      \]/ { msg = "" } /^\[  SKIPPED \] [A-Za-z_0-9\/]+\.[A-Za-z_0-9\/]+ \(/ { print "run_suite: skipped " $4 ": " msg; next }
     !/^\[/ && NF { msg = $0 }' "$out" | sort -u
exit "$status"

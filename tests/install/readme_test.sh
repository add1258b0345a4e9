#!/usr/bin/env bash
# The README says what the tree does: the time each fuzz target runs is the
# one fuzz/CMakeLists.txt gives, and the Xvfb line names where Xvfb comes
# from, since the player's set-up does not install it.
# Usage: readme_test.sh SOURCEDIR
set -uo pipefail
top=$1
fail() {
  echo "FAIL: $*"
  exit 1
}
readme=$top/README.md
seconds=$(grep -oE 'max_total_time=[0-9]+' "$top/fuzz/CMakeLists.txt" | head -n1 | cut -d= -f2)
[ -n "$seconds" ] || fail "fuzz/CMakeLists.txt gives no -max_total_time"
tr '\n' ' ' <"$readme" | grep -qE "each fuzz target runs for $seconds seconds" ||
  fail "README.md does not say each fuzz target runs for $seconds seconds"
echo "ok: each fuzz target runs for $seconds seconds, as README.md says"
grep -q 'xvfb' "$top/scripts/setup" || fail "scripts/setup installs no xvfb"
grep -B3 'Xvfb :1 & DISPLAY=:1 scripts/play' "$readme" | grep -q 'apt-get install xvfb' ||
  fail "README.md's Xvfb line does not say how Xvfb is installed"
echo "ok: README.md says how Xvfb is installed"
echo "PASS"

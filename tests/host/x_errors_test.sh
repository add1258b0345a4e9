#!/usr/bin/env bash
# X errors under the sdl backend: an error about a window that went away is
# reported and the program lives on; any other X error still ends it.
# Usage: x_errors_test.sh PROBE WORKDIR
set -uo pipefail
probe=$1
work=$2
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed (scripts/setup installs it)"; exit 77; }
mkdir -p "$work"
cd "$work" || exit 1
xvfb_pid=''
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; wait 2>/dev/null' EXIT
fail() {
  echo "FAIL: $*"
  for f in gone.out gone.err other.out other.err; do echo "--- $f"; cat "$f" 2>/dev/null; done
  exit 1
}
. "$(dirname "$0")/../xvfb.sh"

KR_HOST=sdl "$probe" gone >gone.out 2>gone.err
status=$?
[ "$status" = 0 ] && grep -qx alive gone.out || fail "an error about a destroyed window ended the program (status $status)"
grep -q 'host: X error ignored: BadWindow' gone.err || fail "the BadWindow error was not reported"
grep -q 'host: X error ignored: BadDrawable' gone.err || fail "the BadDrawable error was not reported"
echo "ok: BadWindow and BadDrawable are reported, the program lives on"

KR_HOST=sdl "$probe" other >other.out 2>other.err
status=$?
[ "$status" != 0 ] || fail "a bad atom did not end the program"
grep -q 'X Error of failed request' other.err || fail "the bad atom was not reported by Xlib"
echo "ok: any other X error still ends the program (status $status)"
echo PASS

#!/usr/bin/env bash
# Started where no window system can be reached (no display named, or one
# that does not answer), the game says so plainly, names the variables it
# looked at and how to play on a virtual display, and ends with status 2,
# not with the message about a small screen.
# Usage: nodisplay_test.sh KETTLERAIN WORKDIR
set -uo pipefail
game=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
fail() {
  echo "FAIL: $*"
  exit 1
}
for display in "" ":97"; do
  env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u KR_HOST DISPLAY="$display" XDG_RUNTIME_DIR="$work" \
    timeout 30 "$game" >out.txt 2>err.txt
  status=$?
  [ "$status" = 2 ] || fail "DISPLAY='$display' gave status $status, expected 2"
  want=${display:+DISPLAY=$display}
  grep -q "no window system could be reached (tried the X display in DISPLAY and the Wayland display in WAYLAND_DISPLAY: ${want:-DISPLAY unset}, WAYLAND_DISPLAY unset)" err.txt ||
    fail "DISPLAY='$display': no plain message: $(cat err.txt)"
  grep -qF 'Xvfb :1 & DISPLAY=:1 scripts/play' err.txt || fail "the message does not say how to use Xvfb"
  grep -q 'Screen resolution' err.txt out.txt && fail "the message blames the screen's resolution"
  echo "ok: DISPLAY='$display': status 2 and a plain message"
done
echo "PASS"

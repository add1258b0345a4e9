#!/usr/bin/env bash
# The app demo in a real window: starts its own Xvfb on a free display, runs
# the demo on the sdl backend, clicks, drags and types with xdotool, and
# checks what the demo reports and what an ImageMagick screenshot shows.
# Usage: real_window_test.sh APPDEMO WORKDIR
set -uo pipefail
demo=$1
work=$2
. "$(dirname "$0")/../real_window.sh"

wait_for '^ready$' 100 || fail "the demo never reported its window painted"
read -r _ cx cy cw ch < <(grep '^client' demo.out)
echo "client at $cx,$cy size ${cw}x$ch"
[ "$cw" = 400 ] && [ "$ch" = 300 ] || fail "the client area is ${cw}x$ch, not 400x300"
wid=$(xdotool search --sync --name '^Kettlerain app demo$' | head -n1)
[ -n "$wid" ] || fail "xdotool cannot find the window"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 0.3

at() { xdotool mousemove $((cx + $1)) $((cy + $2)) "${@:3}"; }

# A click on the button fires it; a click on bare window reaches the window.
at 80 40 click 1
wait_for '^fire 1$' 50 || fail "the button did not fire"
at 200 70 click 1
wait_for '^window 200 70$' 50 || fail "a press on the bare window did not reach the window"

# Dragging the red block (20,20 in its panel at 20,80) by 100 right, 40 down.
at 40 120 mousedown 1
for step in 20 40 60 80 100; do
  at $((40 + step)) $((120 + step * 2 / 5))
  sleep 0.05
done
at 140 160 mouseup 1
wait_for '^drop 120 60$' 50 || fail "the block was not dropped at 120,60"

# Keys go to the key box once it has the focus.
at 250 40 click 1
wait_for '^focus$' 50 || fail "the key box did not take the focus"
xdotool type --delay 50 'ab'
xdotool key Left
wait_for '^special 0x2190$' 50 || fail "the Left key did not reach the key box"
grep -q '^key 97$' demo.out || fail "a was not reported"
grep -q '^key 98$' demo.out || fail "b was not reported"
# Alt+apostrophe then e composes é; Control+B comes as control letter 2 and
# again as its character; F1 with Control is still the special key F1.
xdotool key alt+apostrophe e
wait_for '^key 233$' 50 || fail "Alt+' then e did not compose U+00E9"
xdotool key ctrl+b ctrl+F1
wait_for '^special 0x276C$' 50 || fail "Control+F1 did not arrive as F1"
[ "$(grep -c '^key 2$' demo.out)" = 2 ] || fail "Control+B did not arrive twice"
sleep 0.3

import -window root shot.png || fail "the screenshot failed"
check() {  # client x, y, expected, what
  got=$(screen_pixel shot.png $((cx + $1)) $((cy + $2)))
  [ "$got" = "$3" ] || fail "$4 at client $1,$2 is #$got, expected #$3"
  echo "ok: $4 #$got"
}
check 130 50 0000DC "button"
check 120 40 FFDC00 "badge stamped on the button"
check 112 32 0000DC "button through the badge's transparent corner"
check 160 160 DC0000 "red block where it was dropped"
check 50 110 FFFFFF "panel where the block was"
check 167 54 00AA00 "first key bar"
check 175 54 00AA00 "second key bar"
check 183 54 FFFFFF "no third key bar"
check 5 5 EBEBF0 "window background"
check 300 290 FFDC00 "window's own drawing"

end_on_escape

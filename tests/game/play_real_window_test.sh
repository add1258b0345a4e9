#!/usr/bin/env bash
# The real program in a real window: its own Xvfb, the sdl backend, xdotool
# for the keys and clicks of a first turn, an ImageMagick screenshot, and
# File / Exit.
# Usage: play_real_window_test.sh KETTLERAIN RUNDIR WORKDIR
set -uo pipefail
# The host's timing stamps tell the presents apart.
export KR_HOST_TIMES=1
. "$(dirname "$0")/game_window.sh"

trace_has '^intro_draw:1:$' 150 || fail "the intro was never drawn"
window_geometry
echo "window at $X,$Y size ${WIDTH}x$HEIGHT"
[ "$WIDTH" = 778 ] && [ "$HEIGHT" = 544 ] || fail "the client area is ${WIDTH}x$HEIGHT, not 778x544"
# With no window manager the window stays where the game put it: centred
# on the 1024x768 screen, (1024 - 788) / 2 across and (768 - 620) / 2 down.
[ "$X" = 118 ] && [ "$Y" = 74 ] || fail "the window is at $X,$Y, not where the game placed it (118,74)"
sleep 0.3
# The first frame goes out once: not before the window is exposed, and not
# again for the Expose or for the same pixels drawn again.
presents=$(grep -c '^kr-time [0-9]* present$' demo.err)
[ "$presents" = 1 ] || fail "the first frame was presented $presents times before any input, not once"
echo "ok: the first frame presented once"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 0.3
at() { xdotool mousemove $((X + $1)) $((Y + $2)) "${@:3}"; }

xdotool key ctrl+n
trace_has '^scnscr_create:3:' 50 || fail "Control+N did not open the scenario screen"
sleep 0.3
# Quick clicks, each press and release taken in one pump, open File and
# choose New Game: the scenario screen starts afresh.
at 15 12 click 1
sleep 0.3
at 30 30 click 1
for _ in $(seq 50); do
  [ "$(grep -c '^scnscr_create:3:' log)" -ge 2 ] && break
  sleep 0.1
done
[ "$(grep -c '^scnscr_create:3:' log)" -ge 2 ] || fail "a quick click on File / New Game did not choose it"
sleep 0.3
at 100 532 click 1
trace_has '^hsel_create:' 50 || fail "START did not begin the war"
sleep 0.3
# Three targets on the top row of Computerdom's map.
for c in 0 1 2; do
  at $((343 + 50 * c)) 105 click 1
  sleep 0.2
done
trace_has '^hsel_mclick:1: r=0, c=2' 30 || fail "the third target was not placed"
sleep 0.3
import -window root marked.png || fail "the screenshot failed"
shot=marked.png
pixel() { screen_pixel "$shot" $((X + $1)) $((Y + $2)); }  # client x y -> RRGGBB
count() {  # client geometry WxH+x+y, colour -> pixels of that colour (black too:
  # the other pixels go through a colour no picture uses)
  local g=$1
  local w=${g%%x*} rest=${g#*x}
  local h=${rest%%+*} xy=${rest#*+}
  local x=${xy%%+*} y=${xy#*+}
  convert "$shot" -crop "${w}x$h+$((X + x))+$((Y + y))" +repage -fill '#123457' +opaque "$2" \
    -fill white -opaque "$2" -fill black -opaque '#123457' -format '%[fx:round(mean*w*h)]' info:
}
got=$(pixel 5 40)
[ "$got" = E0E0E0 ] || fail "the background is #$got, not #E0E0E0"
echo "ok: background #$got"
# Cells of the map that were never seen and the three targets look different.
a=$(convert marked.png -crop "50x50+$((X + 318))+$((Y + 80))" +repage -format '%#' info:)
b=$(convert marked.png -crop "50x50+$((X + 318 + 150))+$((Y + 80))" +repage -format '%#' info:)
[ "$a" != "$b" ] || fail "a targeted cell looks like an untouched one"
echo "ok: a target marker on cell 0,0"

at 154 500 click 1
trace_has '^hrslt_create:' 100 || fail "FIRE did not strike"
settle
at 154 512 click 1
trace_has '^crslt_create:' 100 || fail "OK did not bring the computer's strike"
# File / Exit ends the game at once. The click on File waits in the queue
# while the strike is animated; the menu opens once it has ended.
at 15 12 click 1
for _ in $(seq 60); do
  import -window root menu.png 2>/dev/null
  shot=menu.png
  [ "$(count 150x50+10+28 '#000000')" -gt 50 ] && break
  sleep 0.5
done
[ "$(count 150x50+10+28 '#000000')" -gt 50 ] || fail "the File menu did not open"
echo "ok: the File menu is open"
sleep 0.5
# A quick click, its press and release taken in one pump, chooses the item.
at 30 83 click 1

game_ends "File / Exit"
echo "PASS"

#!/usr/bin/env bash
# The real program on a Wayland output of scale 2: weston nested in a
# private Xvfb of 1600 x 1200 with --scale=2. The window is 778 x 544 in the
# compositor's units and sharp on the screen: every 2 x 2 block of its
# pixels one colour; a click at twice the coordinates of File opens it; a
# first turn plays. Then, on an output of scale 1, --scale 2 makes the
# window twice as large, as on X11.
# Usage: scale_wayland_test.sh KETTLERAIN RUNDIR WORKDIR
set -uo pipefail
# shellcheck disable=SC2034  # read by real_window.sh and weston.sh
real_window_video=wayland
# shellcheck disable=SC2034
real_window_host=wayland
# shellcheck disable=SC2034
xvfb_screen=1600x1200x24
# shellcheck disable=SC2034
weston_scale=2
. "$(dirname "$0")/game_window.sh"

# Sharp pixels: every 2 x 2 block of the client area is one colour.
sharp() {  # file
  convert "$1" -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage client.png
  convert client.png -sample 50% -sample 200% sharp.png
  diff_pixels=$(compare -metric AE client.png sharp.png null: 2>&1)
  [ "$diff_pixels" = 0 ] || fail "$diff_pixels pixels of $1 are not part of a 2 x 2 block"
}
at() { xdotool mousemove $((X + 2 * $1)) $((Y + 2 * $2)) "${@:3}"; }  # x y at scale 1

trace_has '^intro_draw:1:$' 150 || fail "the intro was never drawn"
wait_client 1556 1088 || fail "on an output of scale 2 the client area is ${WIDTH}x$HEIGHT, not 1556x1088"
echo "ok: the window is 1556 x 1088 screen pixels at $X,$Y"
[ $((X % 2)) = 0 ] && [ $((Y % 2)) = 0 ] || fail "the window is at $X,$Y, between two pixels of the output"
sharp where.png
[ "$(count client.png 1556x1088+0+0 '#FF0000')" -gt 2000 ] || fail "the red title is not shown"
echo "ok: the intro shown with sharp 2 x 2 pixels"

at 300 300
sleep 0.3
at 15 12 click 1
for _ in $(seq 30); do
  import -window root menu.png 2>/dev/null
  [ "$(count menu.png "300x100+$((X + 20))+$((Y + 56))" '#000000')" -gt 200 ] && break
  sleep 0.2
done
[ "$(count menu.png "300x100+$((X + 20))+$((Y + 56))" '#000000')" -gt 200 ] ||
  fail "a click at twice the coordinates of File did not open the File menu"
xdotool mousemove 0 0  # the pointer, drawn by weston, out of the picture
sleep 0.3
import -window root menu.png
sharp menu.png
echo "ok: the File menu is open, sharp (menu.png)"
sleep 0.3
at 30 30 click 1  # New Game
trace_has '^scnscr_create:3:' 50 || fail "New Game was not chosen"
sleep 0.3
at 100 532 click 1  # START
trace_has '^hsel_create:' 50 || fail "START did not begin the war"
sleep 0.3
for c in 0 1 2; do
  at $((343 + 50 * c)) 105 click 1
  sleep 0.3
done
trace_has '^hsel_mclick:1: r=0, c=2' 30 || fail "the third target was not placed"
at 154 500 click 1  # FIRE
trace_has '^hrslt_create:' 100 || fail "FIRE did not strike"
settle
xdotool mousemove 0 0
sleep 0.3
import -window root strike.png
wayland_geometry '#E0E0E0'
sharp strike.png
echo "ok: the strike shown sharp (strike.png)"
xdotool key ctrl+x
game_ends "Control+X"

# An output of scale 1 and --scale 2.
kill "$weston_pid" 2>/dev/null
wait "$weston_pid" 2>/dev/null
weston_scale=1
. "$(dirname "$0")/../weston.sh"
rm -f log
# As in real_window.sh: the libraries' own allocations at exit are not ours.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  KR_HOST=wayland SDL_AUDIODRIVER=dummy ./kettlerain --scale 2 >demo.out 2>demo.err &
demo_pid=$!
trace_has '^intro_draw:1:$' 150 || fail "the intro was never drawn with --scale 2"
wait_client 1556 1088 || fail "with --scale 2 the client area is ${WIDTH}x$HEIGHT, not 1556x1088"
sharp where.png
echo "ok: --scale 2 on an output of scale 1: 1556 x 1088, sharp"
at 300 300 click 1
sleep 0.3
xdotool key ctrl+x
game_ends "Control+X with --scale 2"
echo "PASS"

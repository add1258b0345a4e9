#!/usr/bin/env bash
# The real program at twice its size in a real window: its own Xvfb, the sdl
# backend with --scale 2 and --record, xdotool clicks at twice the usual
# coordinates for File and a first turn, screenshots checked for sharp
# pixels and the open menu, Control+X; the recording then replays on the
# headless backend and in a real window to the same trace. With a window
# manager at hand, F11 shows the picture in full screen, scaled and centred
# on black, and the mouse still finds the menu.
# Usage: scale_real_window_test.sh KETTLERAIN RUNDIR WORKDIR
set -uo pipefail
# shellcheck disable=SC2034  # read by real_window.sh
demo_args=(--scale 2 --record rec.txt --seed 99)
# shellcheck disable=SC2034
xvfb_screen=1600x1200x24
# The host's timing stamps tell the presents apart.
export KR_HOST_TIMES=1
. "$(dirname "$0")/game_window.sh"

count() {  # file geometry colour -> pixels of that colour
  convert "$1" -crop "$2" +repage -fill '#123457' +opaque "$3" -fill white -opaque "$3" \
    -fill black -opaque '#123457' -format '%[fx:round(mean*w*h)]' info:
}
# Waits until the window is that wide.
wait_width() {
  for _ in $(seq 30); do
    window_geometry
    [ "$WIDTH" = "$1" ] && return 0
    sleep 0.2
  done
}

trace_has '^intro_draw:1:$' 150 || fail "the intro was never drawn"
window_geometry
echo "window at $X,$Y size ${WIDTH}x$HEIGHT"
[ "$WIDTH" = 1556 ] && [ "$HEIGHT" = 1088 ] || fail "the window is ${WIDTH}x$HEIGHT, not 1556x1088"
echo "ok: the window is 1556 x 1088"
sleep 0.3
# Scaled too, the first frame goes out once before any input.
presents=$(grep -c '^kr-time [0-9]* present$' demo.err)
[ "$presents" = 1 ] || fail "the first frame was presented $presents times before any input, not once"
echo "ok: the first frame presented once"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 0.3
at() { xdotool mousemove $((X + 2 * $1)) $((Y + 2 * $2)) "${@:3}"; }  # x y at scale 1

# Sharp pixels: every 2 x 2 block of the window is one colour.
import -window root intro.png || fail "the screenshot failed"
convert intro.png -crop "1556x1088+$X+$Y" +repage client.png
convert client.png -sample 50% -sample 200% sharp.png
diff_pixels=$(compare -metric AE client.png sharp.png null: 2>&1)
[ "$diff_pixels" = 0 ] || fail "$diff_pixels pixels are not part of a 2 x 2 block"
[ "$(count client.png 1556x1088+0+0 '#FF0000')" -gt 2000 ] || fail "the red title is not shown"
echo "ok: the intro shown with sharp 2 x 2 pixels"

# "File" at (15, 12) is clicked at (30, 24): its menu opens below it.
at 15 12 click 1
for _ in $(seq 30); do
  import -window root menu.png 2>/dev/null
  [ "$(count menu.png "300x100+$((X + 20))+$((Y + 56))" '#000000')" -gt 200 ] && break
  sleep 0.2
done
[ "$(count menu.png "300x100+$((X + 20))+$((Y + 56))" '#000000')" -gt 200 ] ||
  fail "a click at twice the coordinates of File did not open the File menu"
echo "ok: the File menu is open (menu.png)"
sleep 0.3
at 30 30 click 1  # New Game
trace_has '^scnscr_create:3:' 50 || fail "New Game was not chosen"
sleep 0.3
at 150 224 click 1  # Small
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
at 154 512 click 1  # OK
trace_has '^crslt_create:' 100 || fail "OK did not bring the computer's strike"
settle
at 154 512 click 1  # OK: the next turn
for _ in $(seq 100); do
  [ "$(grep -c '^hsel_create:' log)" -ge 2 ] && break
  sleep 0.1
done
[ "$(grep -c '^hsel_create:' log)" -ge 2 ] || fail "the turn did not end"
echo "ok: a turn played at scale 2"
xdotool key ctrl+x
game_ends "Control+X"

# The recording, replayed with no display, gives the same trace (heap
# addresses aside).
grep -qx 'seed 99' rec.txt || fail "the recording does not hold the seed"
normal() { sed -E 's/0x[0-9a-f]+/0x_/g; s/(backgrd= )[0-9a-f]+/\1_/' "$1"; }
normal log >window.log
rm -f log
KR_HOST=headless timeout 60 ./kettlerain --replay rec.txt >replay.out 2>replay.err
status=$?
[ "$status" = 0 ] || fail "the headless replay ended with status $status: $(cat replay.err)"
normal log >replay.log
diff window.log replay.log >replay.diff || fail "the replayed trace differs: $(head -n 20 replay.diff)"
echo "ok: the recorded turn replays headless to the same trace ($(wc -l <replay.log) lines)"
# Played back in a real window, in its own time, it ends with its Control+X.
rm -f log
KR_HOST=sdl SDL_AUDIODRIVER=dummy timeout 90 ./kettlerain --replay rec.txt >replay.out 2>replay.err
status=$?
[ "$status" = 0 ] || fail "the replay in a window ended with status $status: $(cat replay.err)"
normal log >window_replay.log
diff window.log window_replay.log >replay.diff || fail "the trace replayed in a window differs: $(head -n 20 replay.diff)"
echo "ok: replayed in a real window, the same trace"

# Full screen needs a window manager to grant it.
if ! command -v openbox >/dev/null; then
  echo "ok: full screen not tried (no window manager here)"
  echo "PASS"
  exit 0
fi
openbox >openbox.log 2>&1 &
wm_pid=$!
trap 'kill $wm_pid 2>/dev/null; cleanup' EXIT
sleep 0.5
rm -f log
KR_HOST=sdl SDL_AUDIODRIVER=dummy ./kettlerain >demo.out 2>demo.err &
demo_pid=$!
trace_has '^intro_draw:1:$' 150 || fail "the intro was never drawn in the second run"
window_geometry
[ "$WIDTH" = 778 ] || fail "on a 100 dpi screen the window is ${WIDTH} wide, not 778"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 0.3
xdotool key F11
wait_width 1600
[ "$WIDTH" = 1600 ] && [ "$HEIGHT" = 1200 ] || fail "F11 did not give full screen: ${WIDTH}x$HEIGHT"
sleep 0.5
# 778 x 544 fits twice into 1600 x 1200: the picture at (22, 56), black around.
import -window root full.png || fail "the screenshot failed"
[ "$(count full.png 1600x56+0+0 '#000000')" = $((1600 * 56)) ] || fail "the top border is not black"
[ "$(count full.png 22x1088+0+56 '#000000')" = $((22 * 1088)) ] || fail "the left border is not black"
[ "$(count full.png 100x100+$((22 + 20))+$((56 + 100)) '#E0E0E0')" = 10000 ] ||
  fail "the picture is not where it belongs"
echo "ok: full screen, the picture twice as large, centred on black (full.png)"
X=22 Y=56 at 15 12 click 1
for _ in $(seq 30); do
  import -window root fullmenu.png 2>/dev/null
  [ "$(count fullmenu.png "300x100+$((22 + 20))+$((56 + 56))" '#000000')" -gt 200 ] && break
  sleep 0.2
done
[ "$(count fullmenu.png "300x100+$((22 + 20))+$((56 + 56))" '#000000')" -gt 200 ] ||
  fail "in full screen a click on File did not open its menu"
echo "ok: in full screen the mouse finds File"
X=22 Y=56 at 700 300 click 1  # away from the menu: it closes
sleep 0.3
xdotool key F11
wait_width 778
[ "$WIDTH" = 778 ] && [ "$HEIGHT" = 544 ] || fail "F11 again did not give the window back: ${WIDTH}x$HEIGHT"
echo "ok: F11 again gives the window back"
xdotool key ctrl+x
game_ends "Control+X in the second run"
echo "PASS"

#!/usr/bin/env bash
# The host demo in a real window: starts its own Xvfb on a free display, runs
# the demo on the sdl backend, clicks and types with xdotool, and checks what
# the demo reports and what an ImageMagick screenshot shows.
# Usage: real_window_test.sh HOSTDEMO WORKDIR
set -uo pipefail
demo=$1
work=$2
# A screen on which window one's 320 x 240 fits only once: full screen
# shows it unscaled, with black around it.
xvfb_screen=700x400x24
. "$(dirname "$0")/../real_window.sh"

wait_for '^ready$' 100 || fail "the demo never reported its windows painted"
read -r _ _ _ cx cy cw ch < <(grep '^window 1 client' demo.out)
read -r _ _ _ dx dy _ _ < <(grep '^window 2 client' demo.out)
echo "window 1 client at $cx,$cy size ${cw}x$ch; window 2 at $dx,$dy"
[ "$cw" = 320 ] && [ "$ch" = 240 ] || fail "window 1 client is ${cw}x$ch, not 320x240"

# Where X put the window: the demo's client origin must be where X shows it.
wid=$(xdotool search --sync --name '^Host demo one$' | head -n1)
[ -n "$wid" ] || fail "xdotool cannot find the window"
eval "$(xdotool getwindowgeometry --shell "$wid")"
echo "X says window 1 is at $X,$Y size ${WIDTH}x$HEIGHT"
[ "$X" = "$cx" ] && [ "$Y" = "$cy" ] || fail "X places the window at $X,$Y, the demo says $cx,$cy"

xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 0.3
# The key-state word of a press holds its own button, even for a quick click.
xdotool mousemove $((cx + 30)) $((cy + 40)) click 1
wait_for '^press window=1 button=left x=30 y=40 keys=1$' 50 || fail "no left press at 30,40 reported"
xdotool mousemove $((cx + 200)) $((cy + 150)) click 3
wait_for '^press window=1 button=right x=200 y=150 keys=2$' 50 || fail "no right press at 200,150 reported"
# A Shift-click that queues up while the program is busy still carries Shift
# and its button: each message has the state of its own moment.
xdotool mousemove $((cx + 60)) $((cy + 70))
sleep 0.2
kill -STOP "$demo_pid"
xdotool keydown shift click 1 keyup shift
sleep 0.2
kill -CONT "$demo_pid"
wait_for '^press window=1 button=left x=60 y=70 keys=5$' 50 || fail "a queued Shift-click lost its state"
xdotool type --delay 50 'kR'
xdotool key Return
wait_for '^char window=1 code=13$' 50 || fail "Enter was not reported"
grep -q '^key window=1 code=75$' demo.out || fail "key K (75) was not reported"
grep -q '^char window=1 code=107$' demo.out || fail "character k was not reported"
grep -q '^char window=1 code=82$' demo.out || fail "character R was not reported"

import -window root shot.png || fail "the screenshot failed"
check() {  # x y expected what
  got=$(screen_pixel shot.png "$1" "$2")
  [ "$got" = "$3" ] || fail "$4 at screen $1,$2 is #$got, expected #$3"
  echo "ok: $4 #$got"
}
check $((cx + 70)) $((cy + 50)) DC0000 "red block"
check $((cx + 180)) $((cy + 60)) 00AA00 "green block"
check $((cx + 150)) $((cy + 200)) 0000FF "blue line"
check $((cx + 5)) $((cy + 5)) FFFFFF "white background"
check $((dx + 50)) $((dy + 30)) FFDC00 "yellow block of window 2"
# The title text leaves dark ink in its cell.
dark=$(convert shot.png -crop "150x30+$((cx + 140))+$((cy + 120))" -depth 8 txt:- | grep -cE '#(0|1|2)[0-9A-F](0|1|2)[0-9A-F](0|1|2)[0-9A-F]')
[ "$dark" -gt 100 ] || fail "the text cell has only $dark dark pixels"
echo "ok: text ($dark dark pixels)"

# More changed rectangles between two presents than a window keeps apart
# (17 lines, then a square below them), and then a few: every one reaches
# the screen (each present is also compared with the framebuffer).
xdotool key l
wait_for '^drew many$' 50 || fail "the demo did not draw its lines"
sleep 0.5
import -window root shot.png || fail "the screenshot failed"
for k in $(seq 0 16); do
  check $((cx + 160)) $((cy + 1 + 14 * k)) C800C8 "line $k of 17"
done
check $((cx + 312)) $((cy + 234)) 00C8C8 "square after the 17 lines"
xdotool key s
wait_for '^drew few$' 50 || fail "the demo did not draw its few lines"
sleep 0.5
import -window root few.png || fail "the screenshot failed"
for y in 5 40 75 110; do
  [ "$(screen_pixel few.png $((cx + 160)) $((cy + y)))" = FF8000 ] || fail "line at $y of 4 is not shown"
  [ "$(screen_pixel few.png $((cx + 160)) $((cy + y + 1)))" != FF8000 ] || fail "line at $y of 4 is too thick"
done
echo "ok: four lines apart"

# Keypad keys: digits as their own key codes with the digit's character,
# Enter as Enter.
xdotool key KP_1 KP_9 KP_0 KP_Enter
wait_for '^key window=1 code=97$' 50 || fail "keypad 1 was not reported as key 97"
grep -q '^key window=1 code=105$' demo.out || fail "keypad 9 was not reported as key 105"
grep -q '^key window=1 code=96$' demo.out || fail "keypad 0 was not reported as key 96"
for c in 49 57 48; do
  [ "$(grep -c "^char window=1 code=$c$" demo.out)" = 1 ] || fail "keypad character $c reported $(grep -c "^char window=1 code=$c$" demo.out) times"
done
wait_for '^char window=1 code=13$' 50 && [ "$(grep -c '^char window=1 code=13$' demo.out)" = 2 ] ||
  fail "keypad Enter did not give a second Enter"
echo "ok: keypad 1, 9, 0 and Enter"

# Caps Lock turns letters to capitals, and Shift back to small ones; it
# leaves digits alone.
xdotool key Caps_Lock
sleep 0.2
xdotool key q shift+w 2
xdotool key Caps_Lock
sleep 0.2
xdotool key z
wait_for '^char window=1 code=122$' 50 || fail "z after Caps Lock was not typed as z"
for c in 81 119 50; do
  grep -q "^char window=1 code=$c$" demo.out || fail "under Caps Lock character $c was not typed"
done
for c in 113 87; do
  ! grep -q "^char window=1 code=$c$" demo.out || fail "under Caps Lock character $c was typed"
done
echo "ok: Caps Lock: Q, w, 2, then z"

# A move that is only vertical, after X moved the window elsewhere: the host
# knows where X put it, and X moves it down from there.
xdotool windowmove --sync "$wid" $((cx + 20)) $((cy + 10)) 2>/dev/null || xdotool windowmove "$wid" $((cx + 20)) $((cy + 10))
sleep 0.5
xdotool key v
wait_for '^moved window 1 client' 50 || fail "the demo did not move its window"
read -r _ _ _ _ mx my _ _ _ bw bh < <(grep '^moved window 1 client' demo.out)
[ "$mx" = $((cx + 20)) ] && [ "$my" = $((cy + 40)) ] ||
  fail "the demo moved its window to $mx,$my, not $((cx + 20)),$((cy + 40))"
for _ in $(seq 30); do
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [ "$Y" = "$my" ] && break
  sleep 0.1
done
[ "$X" = "$mx" ] && [ "$Y" = "$my" ] || fail "after a vertical move X shows the window at $X,$Y, the demo says $mx,$my"
echo "ok: moved down to $X,$Y"
# Resized by X, the window keeps its frame around the new client area.
xdotool windowsize --sync "$wid" 340 250 2>/dev/null || xdotool windowsize "$wid" 340 250
sleep 0.5
xdotool key v
for _ in $(seq 50); do [ "$(grep -c '^moved window 1 client' demo.out)" = 2 ] && break; sleep 0.1; done
read -r _ _ _ _ _ _ rw rh _ rbw rbh < <(grep '^moved window 1 client' demo.out | tail -n1)
[ "$rw $rh" = "340 250" ] || fail "after X resized the window the demo's client is ${rw}x$rh, not 340x250"
[ "$rbw $rbh" = "$bw $bh" ] || fail "after a resize the frame is $rbw,$rbh larger than the client, before $bw,$bh"
echo "ok: resized to 340 x 250 inside the same frame"

# F11 under a window manager: full screen at scale 1, the picture in the
# middle and black margins around it on every side.
command -v openbox >/dev/null || fail "openbox is not installed (scripts/setup installs it)"
openbox >openbox.log 2>&1 &
wm_pid=$!
trap 'kill $wm_pid 2>/dev/null; cleanup' EXIT
sleep 0.5
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 0.3
xdotool key F11
for _ in $(seq 30); do
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [ "$WIDTH" = 700 ] && [ "$HEIGHT" = 400 ] && break
  sleep 0.2
done
[ "$WIDTH" = 700 ] && [ "$HEIGHT" = 400 ] || fail "F11 did not give full screen: ${WIDTH}x$HEIGHT"
sleep 0.5
import -window root shot.png || fail "the screenshot failed"
count() {  # geometry colour -> pixels of that colour in shot.png
  convert shot.png -crop "$1" +repage -fill black +opaque "$2" -fill white -opaque "$2" \
    -format '%[fx:round(mean*w*h)]' info:
}
# 320 x 240 centred in 700 x 400: at (190, 80).
for band in 700x80+0+0 700x80+0+320 190x240+0+80 190x240+510+80; do
  [ "$(count "$band" '#000000')" = $(( ${band%%x*} * $(echo "$band" | sed 's/^[0-9]*x\([0-9]*\)+.*/\1/') )) ] ||
    fail "the full-screen margin $band is not all black"
done
check $((190 + 70)) $((80 + 50)) DC0000 "red block in full screen"
check $((190 + 5)) $((80 + 230)) FFFFFF "white background in full screen"
echo "ok: full screen at scale 1 on black margins"
# The mouse in full screen: positions are the window's own.
xdotool mousemove $((190 + 250)) $((80 + 20)) click 1
wait_for '^press window=1 button=left x=250 y=20 keys=1$' 50 || fail "a click in full screen was not at 250,20"
xdotool mousemove $((190 + 100)) $((80 + 100)) click 2
wait_for '^press window=1 button=middle x=100 y=100 keys=16$' 50 || fail "a middle click in full screen was not at 100,100"
echo "ok: clicks in full screen"

end_on_escape

#!/usr/bin/env bash
# The host demo in a real window: starts its own Xvfb on a free display, runs
# the demo on the sdl backend, clicks and types with xdotool, and checks what
# the demo reports and what an ImageMagick screenshot shows.
# Usage: real_window_test.sh HOSTDEMO WORKDIR
set -uo pipefail
demo=$1
work=$2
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

end_on_escape

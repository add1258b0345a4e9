#!/usr/bin/env bash
# The host demo in a real window: starts its own Xvfb on a free display, runs
# the demo on the sdl backend, clicks and types with xdotool, and checks what
# the demo reports and what an ImageMagick screenshot shows.
# Usage: real_window_test.sh HOSTDEMO WORKDIR
set -uo pipefail
demo=$1
work=$2
mkdir -p "$work"
cd "$work" || exit 1

for tool in Xvfb xdotool import convert; do
  if ! command -v "$tool" >/dev/null; then
    if [ "$tool" = Xvfb ]; then
      echo "SKIP: Xvfb is not installed (scripts/setup installs it)"
      exit 77
    fi
    echo "FAIL: $tool is not installed (scripts/setup installs it)"
    exit 1
  fi
done

xvfb_pid=
demo_pid=
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- demo output"
  cat demo.out 2>/dev/null
  echo "--- demo errors"
  cat demo.err 2>/dev/null
  exit 1
}

# Xvfb picks a free display number itself and writes it to the given descriptor.
rm -f display.txt
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display.txt 2>xvfb.err &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s display.txt ] && break
  sleep 0.1
done
[ -s display.txt ] || { cat xvfb.err; fail "Xvfb did not start"; }
export DISPLAY=:$(head -n1 display.txt)
echo "Xvfb on $DISPLAY"

# In a sanitizer build, the system libraries SDL loads (D-Bus, X drivers) keep
# allocations at exit; our own code's leaks are checked by the unit tests.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  KR_HOST=sdl SDL_AUDIODRIVER=dummy "$demo" >demo.out 2>demo.err &
demo_pid=$!

wait_for() {  # pattern, tenths of a second
  for _ in $(seq "$2"); do
    grep -qE "$1" demo.out 2>/dev/null && return 0
    kill -0 "$demo_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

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
xdotool mousemove $((cx + 30)) $((cy + 40)) click 1
wait_for '^press window=1 button=left x=30 y=40$' 50 || fail "no left press at 30,40 reported"
xdotool mousemove $((cx + 200)) $((cy + 150)) click 3
wait_for '^press window=1 button=right x=200 y=150$' 50 || fail "no right press at 200,150 reported"
xdotool type --delay 50 'kR'
xdotool key Return
wait_for '^char window=1 code=13$' 50 || fail "Enter was not reported"
grep -q '^key window=1 code=75$' demo.out || fail "key K (75) was not reported"
grep -q '^char window=1 code=107$' demo.out || fail "character k was not reported"
grep -q '^char window=1 code=82$' demo.out || fail "character R was not reported"

import -window root shot.png || fail "the screenshot failed"
pixel() {  # x y -> rrggbb
  convert shot.png -crop "1x1+$1+$2" -depth 8 txt:- | grep -oE '#[0-9A-Fa-f]{6}' | head -n1 | tr -d '#' |
    tr 'a-f' 'A-F'
}
check() {  # x y expected what
  got=$(pixel "$1" "$2")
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

xdotool key Escape
wait_for '^bye$' 50 || fail "the demo did not end on Escape"
wait "$demo_pid"
status=$?
demo_pid=
[ "$status" = 0 ] || fail "the demo ended with status $status"
echo "PASS"

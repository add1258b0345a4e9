#!/usr/bin/env bash
# The host demo in real windows under Wine, on the win32 backend: each
# window's client area is where the demo placed it, clicks are reported at
# the client position they were made at with their button in the key-state
# word, typed keys and characters arrive, and the screenshot shows what the
# demo drew. Escape ends it.
# Usage: host_demo_test.sh HOSTDEMO.EXE RUNDIR WORKDIR
. "$(dirname "$0")/wine_session.sh"

reported() {  # pattern, tenths of a second
  for _ in $(seq "$2"); do
    tr -d '\r' <game.out | grep -qE "$1" && return 0
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  tr -d '\r' <game.out | grep -qE "$1"
}

start_game
reported '^ready$' 300 || fail "the demo never reported its windows painted"
read -r _ _ _ cx cy cw ch < <(tr -d '\r' <game.out | grep '^window 1 client')
read -r _ _ _ dx dy _ _ < <(tr -d '\r' <game.out | grep '^window 2 client')
[ "$cw"x"$ch" = 320x240 ] || fail "window 1 client is ${cw}x$ch, not 320x240"
find_window 'Host demo one'
[ "$X,$Y,$WIDTH,$HEIGHT" = "$cx,$cy,$cw,$ch" ] ||
  fail "X shows window 1's client area at $X,$Y ${WIDTH}x$HEIGHT, the demo says $cx,$cy ${cw}x$ch"
echo "ok: window 1's client area is where the demo put it"
xdotool windowactivate --sync "$wid" 2>/dev/null
settle

xdotool mousemove $((cx + 30)) $((cy + 40)) click 1
reported '^press window=1 button=left x=30 y=40 keys=1$' 50 || fail "no left press at 30,40 reported"
xdotool mousemove $((cx + 201)) $((cy + 157)) click 3
reported '^press window=1 button=right x=201 y=157 keys=2$' 50 || fail "no right press at 201,157 reported"
xdotool mousemove $((cx + 61)) $((cy + 73)) keydown shift click 1 keyup shift
reported '^press window=1 button=left x=61 y=73 keys=5$' 50 || fail "no Shift-click at 61,73 reported"
xdotool mousemove $((dx + 12)) $((dy + 9)) click 1
reported '^press window=2 button=left x=12 y=9 keys=1$' 50 || fail "no press at 12,9 of window 2"
echo "ok: clicks at their client positions with their buttons and Shift"
xdotool windowactivate --sync "$wid" 2>/dev/null
xdotool type --delay 50 'kR'
xdotool key Return
reported '^char window=1 code=13$' 50 || fail "Enter was not reported"
for line in 'key window=1 code=75' 'char window=1 code=107' 'char window=1 code=82' 'key window=1 code=16'; do
  tr -d '\r' <game.out | grep -qx "$line" || fail "'$line' was not reported"
done
echo "ok: keys and characters"

import -window root shot.png || fail "the screenshot failed"
pixel() { convert shot.png -crop "1x1+$1+$2" -depth 8 txt:- | grep -oE '#[0-9A-Fa-f]{6}' | head -n1 | tr -d '#'; }
check() {  # x y expected what
  local got
  got=$(pixel "$1" "$2")
  [ "$got" = "$3" ] || fail "$4 at screen $1,$2 is #$got, expected #$3"
  echo "ok: $4 #$got"
}
check $((cx + 70)) $((cy + 50)) DC0000 "red block"
check $((cx + 180)) $((cy + 60)) 00AA00 "green block"
check $((cx + 150)) $((cy + 200)) 0000FF "blue line"
check $((cx + 5)) $((cy + 5)) FFFFFF "white background"
check $((dx + 50)) $((dy + 30)) FFDC00 "yellow block of window 2"
xdotool key Escape
reported '^bye$' 100 || fail "the demo did not end on Escape"
game_ends "Escape"
echo "PASS"

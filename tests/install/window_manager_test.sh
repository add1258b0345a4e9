#!/usr/bin/env bash
# The installed game in a real window under a window manager: openbox on a
# private Xvfb, the sdl backend. The main window's class is "kettlerain" (as
# the desktop entry's StartupWMClass says) and its _NET_WM_ICON is the
# game's 64-pixel icon, pixel for pixel; the "NOTE" dialog of File / Save
# Game carries the same and is transient for the main window (xprop); the
# help viewer Ctrl+H starts has the same class and icon. The NOTE is typed as
# a dialog; the help viewer has a frame with a title and a close box, is
# reaped when it ends (no zombie), and opens at the game's --scale. Then
# The main window is centred by its real frame, and its position hint is
# not left stale. Ctrl+X ends the game with status 0.
# Usage: window_manager_test.sh BUILDDIR WORKDIR
set -uo pipefail
build=$1
work=$2
for tool in Xvfb openbox xprop xwininfo xdotool convert od; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/setup developer installs it)"; exit 77; }
done
. "$(dirname "$0")/common.sh"
rm -rf "$work"
mkdir -p "$work/data"
cd "$work" || exit 1
install_into "$build" "$work/prefix"

xvfb_pid='' wm_pid='' game_pid=''
cleanup() {
  for p in $game_pid $wm_pid $xvfb_pid; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- game errors"
  cat game.err 2>/dev/null
  exit 1
}

xvfb_screen=1700x1250x24
. "$(dirname "$0")/../xvfb.sh"
openbox >openbox.out 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start"
echo "openbox on $DISPLAY"

XDG_DATA_HOME=$work/data KR_HOST=sdl SDL_AUDIODRIVER=dummy "$work/prefix/games/kettlerain" >game.out 2>game.err &
game_pid=$!

window() {  # title -> the one window of that title, waiting for it to be shown
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
extents() {  # window -> "left right top bottom" of the frame the window manager drew
  xprop -id "$1" _NET_FRAME_EXTENTS | grep -oE '[0-9]+, [0-9]+, [0-9]+, [0-9]+' | tr -d ,
}
origin() {  # window -> "X Y" of its client area on the screen
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}'
}
click() {  # window x y: a click at that point of its client area
  local o
  read -r -a o <<<"$(origin "$1")"
  xdotool mousemove $((o[0] + $2)) $((o[1] + $3)) click 1
  sleep 0.4
}
control_x() {  # what: Ctrl+X on the main window ends the game with status 0
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key ctrl+x
  for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  wait "$game_pid"
  local status=$?
  game_pid=
  [ "$status" = 0 ] || fail "the game ended with status $status $1"
}
# The icon as _NET_WM_ICON lists it: width, height, then 0xAARRGGBB pixels in decimal.
icon_png=$work/prefix/share/icons/hicolor/64x64/apps/kettlerain.png
want_icon=$(convert "$icon_png" -depth 8 rgba:- | od -An -v -tu1 |
  awk 'BEGIN{printf "64, 64"} {for(i=1;i<=NF;i++){b[n++]=$i; if(n==4){printf ", %.0f", ((b[3]*256+b[0])*256+b[1])*256+b[2]; n=0}}}')
check_identity() {  # window, what
  local class icon
  class=$(xprop -id "$1" WM_CLASS)
  [ "$class" = 'WM_CLASS(STRING) = "kettlerain", "kettlerain"' ] || fail "$2: $class"
  icon=$(xprop -id "$1" -notype 32c _NET_WM_ICON | sed 's/^_NET_WM_ICON = //')
  [ "$icon" = "$want_icon" ] || fail "$2: _NET_WM_ICON is not the game's icon: ${icon:0:60}..."
  echo "ok: $2: class kettlerain, the game's 64 x 64 icon"
}

main=$(window "Vorli's Kettlerain") || fail "no main window"
sleep 0.5
check_identity "$main" "the main window"
# Centred by the frame openbox really draws: the frame's middle is the
# screen's (1700 x 1250), to the pixel.
read -r -a ext <<<"$(extents "$main")"
[ "${#ext[@]}" = 4 ] || fail "openbox gives the main window no _NET_FRAME_EXTENTS"
read -r -a at <<<"$(origin "$main")"
size=$(xwininfo -id "$main" | awk '/^ +Width:/{w=$2} /^ +Height:/{h=$2} END{print w, h}')
read -r -a wh <<<"$size"
mid_x=$((at[0] - ext[0] + (wh[0] + ext[0] + ext[1]) / 2))
mid_y=$((at[1] - ext[2] + (wh[1] + ext[2] + ext[3]) / 2))
[ $((mid_x - 850)) -ge -1 ] && [ $((mid_x - 850)) -le 1 ] && [ $((mid_y - 625)) -ge -1 ] && [ $((mid_y - 625)) -le 1 ] ||
  fail "the main window's frame is centred at $mid_x,$mid_y, not 850,625 (client at ${at[*]}, frame ${ext[*]})"
echo "ok: the main window is centred by its real frame (${ext[*]})"
hint=$(xprop -id "$main" WM_NORMAL_HINTS | grep -oE 'specified location: [0-9-]+, [0-9-]+' | grep -oE '[0-9-]+, [0-9-]+' | tr -d ,)
[ -z "$hint" ] || [ "$hint" = "${at[*]}" ] || fail "the main window's position hint says $hint, but it is at ${at[*]}"
echo "ok: the position hint says where the window is (${hint:-none})"
xdotool windowfocus --sync "$main" 2>/dev/null || true
click "$main" 15 12   # File
click "$main" 58 66   # Save Game
note=$(window NOTE) || fail "File / Save Game showed no NOTE"
check_identity "$note" "the NOTE dialog"
transient=$(xprop -id "$note" WM_TRANSIENT_FOR | grep -oE '0x[0-9a-f]+')
[ -n "$transient" ] && [ $((transient)) = "$main" ] ||
  fail "the NOTE dialog is transient for '${transient:-nothing}', not the main window $(printf '0x%x' "$main")"
echo "ok: the NOTE dialog is transient for the main window"
xprop -id "$note" _NET_WM_WINDOW_TYPE | grep -q '_NET_WM_WINDOW_TYPE_DIALOG' ||
  fail "the NOTE dialog is not typed as a dialog: $(xprop -id "$note" _NET_WM_WINDOW_TYPE)"
echo "ok: the NOTE dialog is typed as a dialog"
click "$note" 200 130   # Okay
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^NOTE$' >/dev/null 2>&1 || break
  sleep 0.1
done
# The help viewer is a program of its own, grouped with the game all the same.
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key ctrl+h
# Under a heavy load the viewer has been seen to stop at its start with an X
# error (BadWindow on a SendEvent). Such an error about a window that went
# away is now reported ("host: X error ignored") and no longer ends the
# program; should the viewer still not show, the test says so with the
# errors seen and asks once more.
help=$(window "Kettlerain Help - .*") || {
  echo "note: the first Ctrl+H showed no help viewer; errors so far:"
  sed 's/^/  /' game.err
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key ctrl+h
  help=$(window "Kettlerain Help - .*")
} || fail "Ctrl+H opened no help viewer"
check_identity "$help" "the help viewer"
grep 'host: X error ignored' game.err | sed 's/^/note: /'
read -r -a ext <<<"$(extents "$help")"
[ "${ext[2]:-0}" -gt 10 ] || fail "the help viewer has no title bar: _NET_FRAME_EXTENTS ${ext[*]:-none}"
xprop -id "$help" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_CLOSE || fail "the help viewer has no close box"
echo "ok: the help viewer has a frame (${ext[*]}) with a title and a close box"
xdotool windowfocus --sync "$help" 2>/dev/null || true
xdotool key Escape
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^Kettlerain Help - ' >/dev/null 2>&1 || break
  sleep 0.1
done
zombies() { ps -o stat= --ppid "$game_pid" | grep -c '^Z'; }
for _ in $(seq 30); do
  [ "$(zombies)" = 0 ] && break
  sleep 0.1
done
[ "$(zombies)" = 0 ] || fail "the help viewer that ended is a zombie of the game: $(ps -o pid,stat,comm --ppid "$game_pid")"
echo "ok: the help viewer is reaped when it ends"
control_x "after Okay and Ctrl+X"
echo "ok: Okay, then Ctrl+X ends the game"

# At --scale 2 the help viewer is twice as large as well.
XDG_DATA_HOME=$work/data KR_HOST=sdl SDL_AUDIODRIVER=dummy "$work/prefix/games/kettlerain" --scale 2 \
  >game.out 2>game.err &
game_pid=$!
main=$(window "Vorli's Kettlerain") || fail "no main window at --scale 2"
sleep 0.5
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key ctrl+h
help=$(window "Kettlerain Help - .*") || fail "Ctrl+H opened no help viewer at --scale 2"
size=$(xwininfo -id "$help" | awk '/^ +Width:/{w=$2} /^ +Height:/{h=$2} END{print w "x" h}')
[ "$size" = 1240x920 ] || fail "the help viewer at --scale 2 is $size, not 1240x920"
echo "ok: the help viewer follows --scale 2 ($size)"
xdotool windowfocus --sync "$help" 2>/dev/null || true
xdotool key Escape
control_x "at --scale 2"
echo "PASS"

#!/usr/bin/env bash
# The Windows program's main window under Wine: its title and the drawn icon
# on the window manager's side; Control+H opens the help viewer in a window
# of its own; F11 shows the picture on the whole screen, scaled by a whole
# number and centred, and back; --scale 2 shows every pixel as 2 x 2; --help
# reaches a redirected standard output, and a message box when the program
# has no standard streams (started as from its icon).
# Usage: window_test.sh KETTLERAIN.EXE RUNDIR WORKDIR [LINUX_KETTLERAIN] ICONDIR
linux_program=${4:-}
icons=${5:-}
xvfb_screen=1600x1200x24
. "$(dirname "$0")/wine_session.sh"

echo "window Vorli's Kettlerain" >script.txt
echo "shot intro.png" >>script.txt
start_game --seed 99
trace_has '^intro_draw:1:$' 300 || fail "the intro was never drawn"
play_script <script.txt
main=$wid
home_x=$X home_y=$Y

# The title, and the icon: Wine gives the window manager the icon the window
# was given, 32 x 32 first, made from the 64-pixel picture the game draws.
xprop -id "$main" _NET_WM_NAME | grep -qF '"Vorli'"'"'s Kettlerain"' || fail "the title is $(xprop -id "$main" _NET_WM_NAME)"
echo "ok: the title"
xprop -id "$main" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= *//' | tr ',' '\n' | tr -d ' ' >icon.txt
[ "$(sed -n 1p icon.txt)x$(sed -n 2p icon.txt)" = 32x32 ] || fail "the window has no 32 x 32 icon"
if [ -n "$icons" ] && [ -s "$icons/64x64/apps/kettlerain.png" ]; then
  # Pixel (x, y) of the icon is pixel (2x, 2y) of the drawn picture.
  convert "$icons/64x64/apps/kettlerain.png" -depth 8 txt:- |
    awk -F'[ ,:()]+' '/^[0-9]/ && $1 % 2 == 0 && $2 % 2 == 0 {
      printf "%.0f\n", (($6 * 256 + $3) * 256 + $4) * 256 + $5 }' >drawn.txt
  sed -n '3,1026p' icon.txt >shown.txt
  differ=$(paste shown.txt drawn.txt | awk '$1 != $2' | wc -l)
  [ "$(wc -l <drawn.txt)" = 1024 ] || fail "the drawn icon could not be read"
  [ "$differ" = 0 ] || fail "$differ pixels of the window's icon are not the drawn icon's"
  echo "ok: the window shows the drawn icon"
fi

# The help viewer: a program of its own, in a window of its own.
xdotool key ctrl+h
help_wid=
for _ in $(seq 200); do
  help_wid=$(xdotool search --onlyvisible --name 'Kettlerain Help|Introduction|Contents' 2>/dev/null | head -n1)
  [ -n "$help_wid" ] && break
  sleep 0.1
done
[ -n "$help_wid" ] || fail "Control+H opened no help viewer"
echo "ok: the help viewer opened ($(xprop -id "$help_wid" _NET_WM_NAME | cut -d'"' -f2))"
xdotool windowactivate --sync "$help_wid" 2>/dev/null
xdotool key alt+F4
for _ in $(seq 100); do
  xdotool search --onlyvisible --name 'Kettlerain Help|Introduction|Contents' >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool windowactivate --sync "$main" 2>/dev/null
settle

# F11: the whole 1600 x 1200 screen, the 778 x 544 picture twice as large at
# (22, 56), black around it; F11 again: back where it was.
xdotool key F11
settle
sleep 0.5
settle
client_geometry "$main"
[ "$WIDTH"x"$HEIGHT" = 1600x1200 ] || fail "in full screen the window is ${WIDTH}x$HEIGHT"
import -window root full.png
convert full.png -crop 1556x1088+22+56 +repage full-picture.png
convert intro.png -scale 200% intro-2x.png
diff=$(compare -metric AE full-picture.png intro-2x.png null: 2>&1)
[ "$diff" = 0 ] || fail "in full screen $diff pixels are not the picture twice as large"
[ "$(convert full.png -crop 1600x56+0+0 +repage -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)" = 0 ] ||
  fail "the border above the picture is not black"
echo "ok: full screen"
xdotool key F11
settle
sleep 0.5
settle
client_geometry "$main"
[ "$WIDTH"x"$HEIGHT" = 778x544 ] || fail "after full screen the client area is ${WIDTH}x$HEIGHT"
[ "$X,$Y" = "$home_x,$home_y" ] || fail "after full screen the window is at $X,$Y, not $home_x,$home_y"
echo "ok: back from full screen"
xdotool key ctrl+x
game_ends "Control+X"

# --scale 2: the same picture, each pixel 2 x 2.
start_game --seed 99 --scale 2
trace_has '^intro_draw:1:$' 300 || fail "the intro was never drawn at scale 2"
settle
find_window "Vorli's Kettlerain"
[ "$WIDTH"x"$HEIGHT" = 1556x1088 ] || fail "at scale 2 the client area is ${WIDTH}x$HEIGHT"
import -window "$wid" scaled.png
diff=$(compare -metric AE scaled.png intro-2x.png null: 2>&1)
[ "$diff" = 0 ] || fail "at scale 2, $diff pixels are not the picture twice as large"
echo "ok: --scale 2"
xdotool windowactivate --sync "$wid" 2>/dev/null
xdotool key ctrl+x
game_ends "Control+X at scale 2"

# --help: to a redirected standard output, else in a message box.
timeout 60 wine ./kettlerain.exe --help >help.txt 2>&1
grep -q '^Usage: kettlerain' help.txt || fail "--help wrote no usage to its standard output"
wine start /unix ./kettlerain.exe --help </dev/null >/dev/null 2>&1
box=
for _ in $(seq 200); do
  box=$(xdotool search --onlyvisible --name '^Kettlerain$' 2>/dev/null | head -n1)
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "--help started without streams showed no message box"
echo "ok: --help in a message box"
xdotool windowactivate --sync "$box" 2>/dev/null
xdotool key Return

if [ -n "$linux_program" ]; then
  linux_shots "$PWD/script.txt" 99 linux
  same_pixels intro.png linux/intro.png "the intro"
fi
echo "PASS"

#!/usr/bin/env bash
# The real program on a Wayland compositor: Debian's weston nested in a
# private Xvfb, the program started as a player starts it (no KR_HOST) with
# both DISPLAY and WAYLAND_DISPLAY set, so that it must choose Wayland.
# xdotool clicks and types on the outer display and screenshots of it are
# checked: the window in its frame, a first turn of a war, the NOTE dialog
# in front of the game, F11 full screen and back, Control+X; no stray
# message on standard error.
# Usage: play_wayland_test.sh KETTLERAIN RUNDIR WORKDIR
set -uo pipefail
# shellcheck disable=SC2034  # read by real_window.sh
real_window_video=wayland
# shellcheck disable=SC2034
real_window_host=
. "$(dirname "$0")/game_window.sh"

at() { xdotool mousemove $((X + $1)) $((Y + $2)) "${@:3}"; }

trace_has '^intro_draw:1:$' 150 || fail "the intro was never drawn"
wait_client 778 544 || fail "the game's client area is ${WIDTH}x$HEIGHT on the screen, not 778x544"
echo "ok: the window's client area is 778 x 544 at $X,$Y"
cp where.png intro.png
xdotool search --name "^Vorli's Kettlerain\$" >/dev/null 2>&1 && fail "the game made an X window, not a Wayland one"
echo "ok: no X window: the game chose Wayland"
# weston draws no frames: libdecor's title bar is dark above the client.
[ "$(count intro.png "$WIDTH"x20+"$X"+$((Y - 22)) '#204060')" = 0 ] || fail "no frame above the window (intro.png)"
echo "ok: a frame above the window"

at 300 300
sleep 0.3
xdotool key ctrl+n
trace_has '^scnscr_create:3:' 50 || fail "Control+N did not open the scenario screen"
sleep 0.3
at 100 532 click 1
trace_has '^hsel_create:' 50 || fail "START did not begin the war"
sleep 0.3
for c in 0 1 2; do
  at $((343 + 50 * c)) 105 click 1
  sleep 0.2
done
trace_has '^hsel_mclick:1: r=0, c=2' 30 || fail "the third target was not placed"
at 154 500 click 1
trace_has '^hrslt_create:' 100 || fail "FIRE did not strike"
settle
at 154 512 click 1
trace_has '^crslt_create:' 100 || fail "OK did not bring the computer's strike"
settle
at 154 512 click 1
for _ in $(seq 100); do
  [ "$(grep -c '^hsel_create:' log)" -ge 2 ] && break
  sleep 0.1
done
[ "$(grep -c '^hsel_create:' log)" -ge 2 ] || fail "the turn did not end"
echo "ok: a turn of the war played"

# File / Save Game's NOTE dialog, white, in front of the game; a click on
# the game beside it leaves it in front.
xdotool key ctrl+s
for _ in $(seq 50); do
  import -window root note.png 2>/dev/null
  [ "$(count note.png "${WIDTH}x$HEIGHT+$X+$Y" '#FFFFFF')" -gt 30000 ] && break
  sleep 0.1
done
[ "$(count note.png "${WIDTH}x$HEIGHT+$X+$Y" '#FFFFFF')" -gt 30000 ] || fail "the NOTE dialog is not shown (note.png)"
at 700 520 click 1
sleep 0.5
import -window root note2.png
[ "$(count note2.png "${WIDTH}x$HEIGHT+$X+$Y" '#FFFFFF')" -gt 30000 ] || fail "a click on the game hid its dialog (note2.png)"
echo "ok: the NOTE dialog in front of the game"
# The dialog's white body, shrunk by 20 pixels on each side so that no
# white cell of the map is left: its Okay button sits 20 pixels above the
# body's bottom.
read -r dw dh dx dy < <(convert note2.png -fill black +opaque '#FFFFFF' -fill white -opaque '#FFFFFF' \
  -morphology Erode rectangle:40x40 -trim -format '%w %h %X %Y' info:)
xdotool mousemove $((${dx#+} + dw / 2)) $((${dy#+} + dh)) click 1  # Okay
for _ in $(seq 50); do
  import -window root gone.png 2>/dev/null
  [ "$(count gone.png "${WIDTH}x$HEIGHT+$X+$Y" '#FFFFFF')" -lt 30000 ] && break
  sleep 0.1
done
[ "$(count gone.png "${WIDTH}x$HEIGHT+$X+$Y" '#FFFFFF')" -lt 30000 ] || fail "Okay did not close the dialog (gone.png)"
echo "ok: Okay closed it"

# F11: full screen, the picture centred on black; F11 again: the window.
# A click where the game has nothing gives its window the keyboard.
at 700 560 click 1
sleep 0.3
xdotool key F11
wait_client 778 544
for _ in $(seq 50); do
  wayland_geometry '#E0E0E0'
  [ "$X" = 123 ] && [ "$Y" = 112 ] && break
  sleep 0.2
done
[ "$X,$Y" = 123,112 ] || fail "in full screen the picture is at $X,$Y, not centred at 123,112 (where.png)"
[ "$(count where.png 1024x112+0+0 '#000000')" = $((1024 * 112)) ] || fail "in full screen the top is not black"
echo "ok: F11 gives full screen, the picture centred on black"
# The File menu changes the part of the screen it covers.
menu_box="150x60+$((X + 10))+$((Y + 28))"
convert where.png -crop "$menu_box" +repage nomenu.png
at 15 12 click 1
changed=0
for _ in $(seq 30); do
  import -window root fullmenu.png 2>/dev/null
  convert fullmenu.png -crop "$menu_box" +repage menu.png
  changed=$(compare -metric AE nomenu.png menu.png null: 2>&1)
  [ "${changed%.*}" -gt 1000 ] 2>/dev/null && break
  sleep 0.2
done
[ "${changed%.*}" -gt 1000 ] 2>/dev/null || fail "in full screen a click on File did not open its menu (fullmenu.png)"
at 700 300 click 1
sleep 0.3
xdotool key F11
for _ in $(seq 50); do
  wayland_geometry '#E0E0E0'
  [ "$X,$Y" != 123,112 ] && [ "$WIDTH" = 778 ] && break
  sleep 0.2
done
[ "$(count where.png 1024x40+0+0 '#000000')" -lt 1000 ] || fail "F11 again did not end full screen (where.png)"
echo "ok: F11 again gives the window back"

at 300 300
xdotool key ctrl+x
game_ends "Control+X"
if grep -E 'xkbcommon|XDG_RUNTIME_DIR|cannot be shown' demo.err; then
  fail "stray messages on standard error (above)"
fi
echo "ok: nothing stray on standard error"

# KR_VIDEO=x11 chooses X11 all the same.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" KR_VIDEO=x11 SDL_AUDIODRIVER=dummy ./kettlerain >x11.out 2>x11.err &
demo_pid=$!
timeout 20 xdotool search --sync --name "^Vorli's Kettlerain\$" >/dev/null 2>&1 || fail "KR_VIDEO=x11 made no X window"
kill "$demo_pid"
wait "$demo_pid" 2>/dev/null
echo "ok: KR_VIDEO=x11 shows the game on X11"
# SDL's own Wayland driver gives no window surface without OpenGL: the sdl
# backend says so, once, rather than show nothing without a word.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" KR_HOST=sdl SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy ./kettlerain >sdl.out 2>sdl.err &
demo_pid=$!
trace_has '^intro_draw:1:$' 150
for _ in $(seq 50); do
  grep -q 'cannot be shown' sdl.err && break
  sleep 0.1
done
kill "$demo_pid"
wait "$demo_pid" 2>/dev/null
demo_pid=
[ "$(grep -c 'host: a window cannot be shown' sdl.err)" = 1 ] ||
  fail "on SDL's Wayland driver the sdl backend did not say once that it cannot show the window: $(cat sdl.err)"
grep 'xkbcommon' sdl.err && fail "a stray message from xkbcommon on SDL's Wayland driver"
echo "ok: the sdl backend says once that it cannot show a window"
echo "PASS"

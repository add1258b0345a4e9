#!/usr/bin/env bash
# A whole war of the Windows program, in a real window under Wine, played
# with the mouse through xdotool: the scripted war of the headless tests
# (a war on the small map, a save in the first turn, three shots a turn
# until the war is over, Load Game of the saved war). The NOTE of the save
# stays in front of the main window, even when the main window is clicked;
# every screenshot of the client area is the same pixels as the Linux
# program's for the same seed and input; the trace says the war was won or
# lost and the saved war was loaded.
# Usage: war_mouse_test.sh KETTLERAIN.EXE RUNDIR WORKDIR [LINUX_KETTLERAIN]
linux_program=${4:-}
. "$(dirname "$0")/wine_session.sh"

bash "$here/../game/war_script.sh" >script.txt

# The NOTE dialog of the save: owned by the main window (transient for it on
# X11) and above it in the window manager's stacking order, before and after
# a click on the main window.
main_wid=
stacked_above() {  # upper lower -> whether upper is above lower
  local order
  order=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -oE '0x[0-9a-f]+' | awk '{ printf "%d\n", $1 }')
  local up low i=0
  for w in $order; do
    i=$((i + 1))
    [ "$w" = "$1" ] && up=$i
    [ "$w" = "$2" ] && low=$i
  done
  [ -n "${up:-}" ] && [ -n "${low:-}" ] && [ "$up" -gt "$low" ]
}
frame_of() {  # client window -> the window manager's top-level window holding it
  local w=$1 parent
  while :; do
    parent=$(xwininfo -children -id "$w" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    [ -z "$parent" ] && break
    [ "$(printf '%d' "$parent")" = "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p' | xargs printf '%d')" ] && break
    w=$parent
  done
  printf '%d' "$w"
}
on_step() {
  case $1 in
    "window Vorli's Kettlerain")
      [ -n "$main_wid" ] || { find_window "Vorli's Kettlerain"; main_wid=$wid; } ;;
    "window NOTE")
      find_window NOTE
      local note=$wid
      xprop -id "$note" WM_TRANSIENT_FOR | grep -q 'window id' || fail "the NOTE is not transient for a window"
      listed() { xprop -root _NET_CLIENT_LIST_STACKING | grep -oE '0x[0-9a-f]+' | awk '{ printf "%d\n", $1 }' |
        grep -qx "$1"; }
      local n=$note m=$main_wid
      listed "$n" || n=$(frame_of "$note")
      listed "$m" || m=$(frame_of "$main_wid")
      stacked_above "$n" "$m" || fail "the NOTE is not in front of the main window"
      client_geometry "$main_wid"
      # On its title bar: the window manager raises it, the game sees no input.
      xdotool mousemove $((X + 300)) $((Y - 8)) click 1
      settle
      stacked_above "$n" "$m" || fail "a click on the main window brought it in front of its NOTE"
      echo "ok: the NOTE stays in front of the main window"
      ;;
  esac
}

start_game --seed 4242
trace_has '^intro_draw:1:$' 300 || fail "the intro was never drawn"
play_script <script.txt
game_ends "closing the main window"

grep -q '^egame_create:1:$' log || fail "the war did not end"
grep -q '^scnscr_rdscn:2: read_scnfile(game.sav) returned 0$' log || fail "Load Game did not read the saved war"
echo "ok: the war ended and the saved war loaded"

linux_shots "$PWD/script.txt" 4242 linux
status=$?
[ $status = 77 ] && { echo "SKIP: no Linux program to compare the pixels with"; exit 77; }
for s in intro scenario select marked strike answer saved end intro2 loaded; do
  same_pixels "$s.png" "linux/$s.png" "$s"
done
echo "PASS"

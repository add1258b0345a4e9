#!/usr/bin/env bash
# A whole war of the Windows program, in a real window under Wine, played
# with the keyboard through xdotool: the keys-only war of the headless tests
# (Control+N, the scenario with the arrows, Tab and Enter, a save with
# Control+S whose NOTE is closed with Alt+F4, targets with the arrows and
# Space, FIRE and OK with Enter and Space, Control+L loading the saved war).
# The screenshots of the client area are the Linux program's pixels for the
# same seed and input.
# Usage: war_keys_test.sh KETTLERAIN.EXE RUNDIR WORKDIR [LINUX_KETTLERAIN]
linux_program=${4:-}
. "$(dirname "$0")/wine_session.sh"

bash "$here/../game/keys_script.sh" >script.txt

start_game --seed 4242
trace_has '^intro_draw:1:$' 300 || fail "the intro was never drawn"
play_script <script.txt
game_ends "closing the main window"

grep -q '^eturn_create:1: save_flg= 1' log || fail "Control+S did not ask for a save"
grep -q '^egame_create:1:$' log || fail "the war did not end"
grep -q '^scnscr_rdscn:2: read_scnfile(game.sav) returned 0$' log || fail "Control+L did not load the saved war"
[ "$(grep -c '^hsel_mclick:1:' log)" -ge 3 ] || fail "Space placed no targets"
echo "ok: the war was played with keys, saved and loaded"

linux_shots "$PWD/script.txt" 4242 linux
status=$?
[ $status = 77 ] && { echo "SKIP: no Linux program to compare the pixels with"; exit 77; }
for s in scenario menu marked end loaded; do
  same_pixels "$s.png" "linux/$s.png" "$s"
done
echo "PASS"

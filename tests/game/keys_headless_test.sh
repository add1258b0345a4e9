#!/usr/bin/env bash
# A whole war of the real program played with keys only, on the headless
# backend: Control+N, the scenario chosen with Up, Tab, Down and Enter, a
# save asked with Control+S in the first turn (its note closed with the
# window manager's close key), then three targets a turn
# placed with the arrows and Space along every cell of Computerdom's map,
# FIRE and OK with Enter and Space, until the war is over; Control+L loads
# the saved turn. The trace, the saved game and the cursor are checked.
# The session is recorded with --record; replaying the recording gives the
# same trace. Bad command lines end with status 2.
# Usage: keys_headless_test.sh KETTLERAIN RUNDIR WORKDIR
. "$(dirname "$0")/headless_run.sh"

# The script, and the walk of the cursor it takes (snake).
. "$(dirname "$0")/keys_script.sh" >script.txt

KR_HOST=headless KR_HOST_SCRIPT=script.txt timeout 120 ./kettlerain --seed 4242 --record rec.txt \
  >game.out 2>game.err
status=$?
[ "$status" = 0 ] || fail "the program ended with status $status"
[ -s log ] || fail "no trace was written"

need "^scnscr_rdscn:2: read_scnfile\\(sml.map\\) returned 0$" "Up chose the small map"
need "^scnscr_newgame:2: cnty_size= 1, intel= 'h'$" "Tab and Down chose the Intelligent player"
need '^hsel_mclick:1: r=0, c=0, rt.x=318, rt.y=80$' "Space targets the top-left cell first"
need '^hsel_mclick:1: r=1, c=4, rt.x=518, rt.y=130$' "the cursor walks down to the second row"
need '^eturn_create:1: save_flg= 1, nshots= [345]$' "Control+S asked for a save"
need '^eturn_draw:1:$' "\"Game Saved\" shown"
need '^egame_create:1:$' "the war ended"
need '^scnscr_rdscn:2: read_scnfile\(game.sav\) returned 0$' "Control+L loaded the saved war"
[ "$(grep -c '^hsel_mclick:1:' log)" -ge 9 ] || fail "fewer than nine targets were placed"
echo "ok: $(grep -c '^hsel_mclick:1:' log) targets placed with Space"
grep -q 'No more shots' log && fail "a Space met a full selection"
# Every target cell the cursor visited, in order, was the one Space marked.
grep -oE '^hsel_mclick:1: r=[0-9], c=[0-9]' log | sed -E 's/.*r=([0-9]), c=([0-9])/\1 \2/' >marked.txt
for ((i = 0; i < $(wc -l <marked.txt); i++)); do
  [ "$(sed -n "$((i + 1))p" marked.txt)" = "${snake[$i]}" ] ||
    fail "target $i is at $(sed -n "$((i + 1))p" marked.txt), the cursor was at ${snake[$i]}"
done
echo "ok: the targets follow the cursor"

# The saved game holds both 5 x 5 maps after the first turn's strikes.
[ -s game.sav ] || fail "no game.sav"
grep -qE '^1:h:5:5:[345]$' game.sav || fail "game.sav has the wrong PARMS line: $(sed -n 2p game.sav)"
[ "$(grep -cE '^[0-9]:[0-9]:[0-4]:[01]$' game.sav)" = 50 ] || fail "game.sav does not list 50 cells"
# The three cells struck in the first turn are known on Computerdom's map (its
# cells come first).
for c in "0:0" "0:1" "0:2"; do
  grep -m1 -nE "^$c:[0-4]:1$" game.sav >/dev/null || fail "cell $c struck in the first turn is not known in game.sav"
done
echo "ok: game.sav holds the first turn"

grep -oE '^end_hndlr:1: st= [0-9]' log | awk '{print $3}' | tr -d '\n' >states.txt
grep -qE '^18(23456)*234(5)?712$' states.txt || fail "states went $(cat states.txt)"
echo "ok: states $(cat states.txt)"

for s in scenario menu marked end loaded; do
  [ -s "$s.png" ] || fail "no screenshot $s.png"
done
# After three targets on the top row the cursor frames cell (0, 3): yellow
# there and nowhere else on the map.
[ "$(count marked.png 50x50+468+80 '#FFFF00')" -gt 400 ] || fail "no cursor frame on cell 0, 3"
[ "$(count marked.png 250x250+318+80 '#FFFF00')" = "$(count marked.png 50x50+468+80 '#FFFF00')" ] ||
  fail "yellow outside the cursor's cell"
echo "ok: the cursor frames cell 0, 3"
[ "$(count scenario.png 200x40+490+240 '#000000')" -gt 250 ] || fail "no frame around Intelligent"
[ "$(count menu.png 250x250+318+80 '#FFFF00')" = 0 ] || fail "an arrow under an open menu showed the cursor"
echo "ok: keys under an open menu wait"
echo "ok: the scenario screen frames the chosen player"
[ "$(count end.png 778x74+0+50 '#FF0000')" -gt 300 ] || fail "no red \"War Over\""
echo "ok: red \"War Over\""

# The recording replays to the same trace, heap addresses aside.
[ -s rec.txt ] || fail "no recording"
grep -qx 'seed 4242' rec.txt || fail "the recording does not hold the seed"
normal() { sed -E 's/0x[0-9a-f]+/0x_/g; s/(backgrd= )[0-9a-f]+/\1_/' "$1"; }
normal log >first.log
# The war saved in the folder is put back when the replay, which saves a war
# of its own, ends; without one, the replay leaves none.
rm -f log
echo "the player's own war" >game.sav
KR_HOST=headless timeout 120 ./kettlerain --replay rec.txt >replay.out 2>replay.err
status=$?
[ "$status" = 0 ] || { cat replay.err; fail "the replay ended with status $status"; }
normal log >replay.log
diff first.log replay.log >replay.diff || fail "the replay's trace differs: $(head -n 20 replay.diff)"
echo "ok: the replay gives the same trace ($(wc -l <replay.log) lines)"
[ "$(cat game.sav)" = "the player's own war" ] || fail "the replay did not put back game.sav"
rm -f game.sav
KR_HOST=headless timeout 120 ./kettlerain --replay rec.txt >replay.out 2>replay.err
[ ! -e game.sav ] || fail "the replay left a game.sav behind"
echo "ok: the player's saved war is kept through a replay"

# Outside input: a recording may not write files, and bad lines refuse it.
printf 'seed 1\nshot x.png\n' >evil.txt
KR_HOST=headless timeout 30 ./kettlerain --replay evil.txt >/dev/null 2>evil.err
status=$?
[ "$status" = 2 ] && [ ! -e x.png ] || fail "a recording with a shot line ended with status $status"
grep -q 'may not write files' evil.err || fail "no reason given: $(cat evil.err)"
echo "ok: a recording that would write a file is refused"

# The command line of the program itself: status and the first line said.
while IFS='|' read -r args want said; do
  # shellcheck disable=SC2086  # the options are split at spaces on purpose
  out=$(KR_HOST=headless timeout 30 ./kettlerain $args 2>&1 </dev/null)
  status=$?
  [ "$status" = "$want" ] || fail "kettlerain $args ended with status $status, expected $want"
  [ "$(printf '%s\n' "$out" | head -n1)" = "$said" ] || fail "kettlerain $args said: $out"
  echo "ok: kettlerain $args: status $status"
done <<'CASES'
--bogus|2|kettlerain: unrecognized option '--bogus'
--scale 0|2|kettlerain: invalid scale '0': a whole number from 1 to 16
--record /no/such/folder/rec.txt|2|kettlerain: cannot write the recording '/no/such/folder/rec.txt'
--help|0|Usage: kettlerain [OPTION]...
--version|0|kettlerain 1.0
CASES
echo "PASS"

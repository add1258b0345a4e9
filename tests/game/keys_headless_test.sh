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
# A replay, which saves a war of its own, plays in a private folder: the
# war saved here is never written (not even put back), none is made where
# there was none, and the private folder is gone when it ends.
rm -f log
echo "the player's own war" >game.sav
touch -d '2020-01-01 00:00:00' game.sav
before=$(stat -c '%i %y' game.sav)
mkdir -p tmp
TMPDIR=$PWD/tmp KR_HOST=headless timeout 120 ./kettlerain --replay rec.txt >replay.out 2>replay.err
status=$?
[ "$status" = 0 ] || { cat replay.err; fail "the replay ended with status $status"; }
normal log >replay.log
diff first.log replay.log >replay.diff || fail "the replay's trace differs: $(head -n 20 replay.diff)"
echo "ok: the replay gives the same trace ($(wc -l <replay.log) lines)"
[ "$(cat game.sav)" = "the player's own war" ] || fail "the replay changed game.sav"
[ "$(stat -c '%i %y' game.sav)" = "$before" ] || fail "the replay wrote game.sav (put back or not)"
[ -z "$(ls -A tmp)" ] || fail "the replay left $(ls -A tmp) in TMPDIR"
rm -f game.sav
TMPDIR=$PWD/tmp KR_HOST=headless timeout 120 ./kettlerain --replay rec.txt >replay.out 2>replay.err
[ ! -e game.sav ] || fail "the replay left a game.sav behind"
echo "ok: the player's saved war is never written by a replay"

# The same recording with CR LF line ends replays the same war.
sed 's/$/\r/' rec.txt >rec-crlf.txt
rm -f log
KR_HOST=headless timeout 120 ./kettlerain --replay rec-crlf.txt >replay.out 2>replay.err ||
  { cat replay.err; fail "the CR LF replay ended with status $?"; }
normal log >crlf.log
diff first.log crlf.log >replay.diff || fail "the CR LF replay's trace differs: $(head -n 20 replay.diff)"
echo "ok: a recording with CR LF line ends replays the same"

# A replay that cannot play a step (its window is not there) ends with
# status 2, as does one of a folder, with the reason.
printf 'seed 1\nwindow No such window\nclick 10 10\n' >lost.txt
KR_HOST=headless timeout 30 ./kettlerain --replay lost.txt >/dev/null 2>lost.err
status=$?
[ "$status" = 2 ] || fail "a replay with a step it could not play ended with status $status"
grep -q 'no visible window titled No such window' lost.err || fail "no reason given: $(cat lost.err)"
mkdir -p afolder
KR_HOST=headless timeout 30 ./kettlerain --replay afolder >/dev/null 2>folder.err
status=$?
[ "$status" = 2 ] || fail "--replay of a folder ended with status $status"
grep -q 'afolder: Is a directory' folder.err || fail "--replay of a folder: $(cat folder.err)"
echo "ok: a failing replay and a replayed folder end with status 2 and the reason"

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
--record /dev/full|2|kettlerain: cannot write the recording '/dev/full'
--help|0|Usage: kettlerain [OPTION]...
--version|0|kettlerain 1.0
CASES
# The scenario screen's first Tab goes to the computer player: Down then
# chooses Intelligent, and the map size stays.
printf 'key n control\nkey tab\nkey down\nkey enter\nclose\n' >tab.txt
rm -f log
KR_HOST=headless KR_HOST_SCRIPT=$PWD/tab.txt timeout 30 ./kettlerain >/dev/null 2>tab.err || fail "the Tab war ended with status $?"
grep -qx "scnscr_newgame:2: cnty_size= 2, intel= 'h'" log ||
  fail "Tab, Down, Enter started: $(grep scnscr_newgame:2 log)"
printf 'key n control\nkey tab\nkey tab\nkey down\nkey enter\nclose\n' >tab.txt
rm -f log
KR_HOST=headless KR_HOST_SCRIPT=$PWD/tab.txt timeout 30 ./kettlerain >/dev/null 2>tab.err || fail "the Tab war ended with status $?"
grep -qx "scnscr_newgame:2: cnty_size= 3, intel= 'm'" log ||
  fail "Tab, Tab, Down, Enter started: $(grep scnscr_newgame:2 log)"
echo "ok: the first Tab goes to the computer player, the second back to the map size"

# --help names every key the game takes.
KR_HOST=headless timeout 30 ./kettlerain --help >help.out 2>&1 || fail "--help ended with status $?"
for key in Ctrl+N Ctrl+L Ctrl+S Ctrl+X Ctrl+H Ctrl+A F11 Shift+Tab "Enter or Space presses OK" "Space places"; do
  grep -qF "$key" help.out || fail "--help does not name $key"
done
echo "ok: --help names every key"
echo "PASS"

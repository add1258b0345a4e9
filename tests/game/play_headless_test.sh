#!/usr/bin/env bash
# A whole war of the real program with no display: the headless backend
# replays an input script that starts a war on the small map against the
# Intelligent player, asks for a save in the first turn, and then fires three
# shots a turn over every cell of Computerdom's map until the war is over.
# The trace, the saved game and screenshots of the screens are checked.
# Usage: play_headless_test.sh KETTLERAIN RUNDIR WORKDIR
. "$(dirname "$0")/headless_run.sh"

bash "$(dirname "$0")/war_script.sh" >script.txt

KR_HOST=headless KR_HOST_SCRIPT=script.txt SDL_AUDIODRIVER=dummy timeout 120 ./kettlerain \
  >game.out 2>game.err
status=$?
[ "$status" = 0 ] || fail "the program ended with status $status"
[ -s log ] || fail "no trace was written"

need '^init:2: allocated fonts$' "fonts loaded"
need '^scnscr_create:1:$' "scenario screen shown"
need "^scnscr_rdscn:2: read_scnfile\\(sml.map\\) returned 0$" "small map read"
need "^scnscr_newgame:2: cnty_size= 1, intel= 'h'$" "Intelligent player chosen"
need '^sturn_create:1:$' "a turn started"
need '^eturn_create:1: save_flg= 1, nshots= [345]$' "save asked in the first turn"
need '^eturn_draw:1:$' "\"Game Saved\" shown"
need '^egame_create:1:$' "the war ended"
need '^scnscr_rdscn:2: read_scnfile\(game.sav\) returned 0$' "the saved war loaded"
sed -n '/^scnscr_rdscn:2: read_scnfile(game.sav)/,$p' log | grep -q '^hsel_create:1:' ||
  fail "the loaded war does not go on with target selection"
echo "ok: the loaded war goes on with target selection"
[ "$(grep -c '^eturn_create:1: save_flg= 1' log)" = 1 ] || fail "the save was carried out more than once"
echo "ok: one save"

# The saved game holds both 5 x 5 maps after the first turn's strikes.
[ -s game.sav ] || fail "no game.sav"
grep -qE '^1:h:5:5:[345]$' game.sav || fail "game.sav has the wrong PARMS line: $(sed -n 2p game.sav)"
[ "$(grep -cE '^[0-9]:[0-9]:[0-4]:[01]$' game.sav)" = 50 ] || fail "game.sav does not list 50 cells"
echo "ok: game.sav"

# The states left, in order: the intro, the scenario screen, whole turns
# (2 to 6), the last turn, which ends after either strike, the end of the
# war, the intro again, left by Load Game, and the loaded war's start.
grep -oE '^end_hndlr:1: st= [0-9]' log | awk '{print $3}' | tr -d '\n' >states.txt
grep -qE '^18(23456)*234(5)?712$' states.txt || fail "states went $(cat states.txt)"
echo "ok: states $(cat states.txt)"

for s in intro scenario select marked strike answer saved end intro2 loaded; do
  [ -s "$s.png" ] || fail "no screenshot $s.png"
done
pixel() {  # file x y -> RRGGBB
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -oE '#[0-9A-Fa-f]{6}' | head -n1 | tr -d '#' |
    tr 'a-f' 'A-F'
}
check() {  # file x y expected what
  got=$(pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$5 at $2,$3 of $1 is #$got, expected #$4"
  echo "ok: $5 #$got"
}
check intro.png 5 40 E0E0E0 "intro background"
check scenario.png 5 40 E0E0E0 "scenario background"
[ "$(count scenario.png 778x50+0+50 '#FF0000')" -gt 200 ] || fail "no red title on the scenario screen"
echo "ok: red title \"Select a Scenario\""
[ "$(count scenario.png 389x34+0+150 '#008000')" -gt 100 ] || fail "no green \"Enemy Country\""
echo "ok: green \"Enemy Country\""
[ "$(count saved.png 778x110+0+130 '#0000FF')" -gt 300 ] || fail "no blue \"Game Saved\""
echo "ok: blue \"Game Saved Successfully\""
check end.png 5 40 000000 "end-of-war background"
[ "$(count end.png 778x74+0+50 '#FF0000')" -gt 300 ] || fail "no red \"War Over\""
echo "ok: red \"War Over\""
[ "$(count end.png 778x34+0+200 '#FFFFFF')" -gt 100 ] || fail "no white result text"
echo "ok: white result text"
check intro2.png 5 40 E0E0E0 "intro again after the war"
# The loaded war shows what the first turn's strike revealed: the struck
# cell (0, 0) no longer looks like the unseen cell (4, 4).
sig() { convert "$1" -crop "50x50+$2+$3" +repage -format '%#' info:; }
[ "$(sig loaded.png 318 80)" != "$(sig loaded.png 518 280)" ] || fail "the loaded map shows nothing seen"
[ "$(sig loaded.png 318 280)" = "$(sig loaded.png 518 280)" ] || fail "two unseen cells look different"
echo "ok: the loaded map shows the cells seen before the save"

# Screens smaller than 790 x 590 are refused with a fatal message (status 2);
# the close box of the main window ends the game with status 0.
printf 'window Error\nshot fatal.png\nclose\n' >small.txt
printf 'close\n' >close.txt
for c in 789x600:small.txt:2 790x589:small.txt:2 790x590:close.txt:0; do
  IFS=: read -r screen script want <<<"$c"
  rm -f fatal.png
  KR_HEADLESS_SCREEN=$screen KR_HOST=headless KR_HOST_SCRIPT=$script timeout 30 ./kettlerain \
    >/dev/null 2>&1
  status=$?
  [ "$status" = "$want" ] || fail "a $screen screen ended with status $status, expected $want"
  if [ "$want" = 2 ]; then
    [ -s fatal.png ] || fail "no fatal message on a $screen screen"
    [ "$(count fatal.png 400x30+0+0 '#000000')" -gt 50 ] || fail "the fatal message has no text"
  fi
  echo "ok: $screen screen, status $status"
done

# A program file whose archive is damaged stops at the first picture.
head -c -1 kettlerain >nopictures
chmod +x nopictures
KR_HOST=headless KR_HOST_SCRIPT=small.txt timeout 30 ./nopictures >/dev/null 2>&1
status=$?
[ "$status" = 2 ] || fail "without pictures the program ended with status $status, expected 2"
need "^init_rd_chk: Can't read resource 'mush.gif', err is 'Error opening Image resource mush.gif'!$" \
  "a missing picture is named"
echo "PASS"

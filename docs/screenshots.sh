#!/usr/bin/env bash
# Makes the README's screenshots from a real run of the game on the headless
# backend: a whole war on the small map, with the screens of the intro, the
# scenario, target selection (three targets marked), the strike results and
# the end of the war written to OUTDIR.
# Usage: screenshots.sh KETTLERAIN RUNDIR WAR_SCRIPT WORKDIR OUTDIR
set -euo pipefail
game=$1
run=$2
war=$3
work=$4
out=$5
rm -rf "$work"
mkdir -p "$work" "$out"
cp "$run"/*.map "$run"/*.wav "$run"/help.hlp "$work/"
bash "$war" "$work/shots" >"$work/war.txt"
mkdir -p "$work/shots"
(cd "$work" && KR_HOST=headless KR_HOST_SCRIPT=war.txt SDL_AUDIODRIVER=dummy "$game" >game.out 2>game.err) || {
  cat "$work/game.err"
  echo "screenshots: the war did not run to its end" >&2
  exit 1
}
for pair in intro:intro scenario:scenario marked:targets strike:strike end:war-over; do
  cp "$work/shots/${pair%%:*}.png" "$out/${pair#*:}.png"
done
echo "screenshots: intro, scenario, targets, strike and war-over in $out"

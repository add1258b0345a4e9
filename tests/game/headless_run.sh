# shellcheck shell=bash
# Shared start of the end-to-end tests of the program on the headless
# backend, sourced with KETTLERAIN RUNDIR WORKDIR as $1 $2 $3: a fresh work
# folder holding the program, the maps and the sounds; fail, which shows
# the program's errors and the end of its trace; need, which wants a trace
# line; and count, the pixels of a colour in a part of a screenshot.
set -uo pipefail
game=$1
run=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
cp "$game" ./kettlerain
cp "$run"/*.map . || { echo "FAIL: no maps in $run"; exit 1; }
cp "$run"/*.wav . 2>/dev/null

fail() {
  echo "FAIL: $*"
  echo "--- program errors"
  cat game.err 2>/dev/null
  echo "--- last trace lines"
  tail -n 30 log 2>/dev/null
  exit 1
}

need() {  # pattern, what
  grep -qE "$1" log || fail "$2: no trace line matching '$1'"
  echo "ok: $2"
}

count() {  # file geometry colour -> number of pixels of that colour
  convert "$1" -crop "$2" +repage -fill black +opaque "$3" -fill white -opaque "$3" \
    -format '%[fx:round(mean*w*h)]' info:
}

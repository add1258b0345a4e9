# Shared start of the end-to-end tests of the program on the headless
# backend, sourced with KETTLERAIN RUNDIR WORKDIR as $1 $2 $3: a fresh work
# folder holding the program, the maps and the sounds, and fail, which shows
# the program's errors and the end of its trace.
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

#!/usr/bin/env bash
# The same war on two hosts: the Linux program and this tree's program (under
# its emulator) play the whole scripted war of war_script.sh on the headless
# backend with the same --seed. Their trace logs must match apart from
# addresses, and their saved games byte for byte, with LF line ends.
# Usage: cross_war_test.sh EMULATOR PROGRAM RUNDIR WORKDIR LINUX_PROGRAM
set -uo pipefail
emulator=$1 program=$2 run=$3 work=$4 linux=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "$linux" ] || [ ! -x "$linux" ]; then
  echo "SKIP: no Linux program to compare with (configure with -DKR_LINUX_PROGRAM=...)"
  exit 77
fi
rm -rf "$work" && mkdir -p "$work/linux" "$work/cross" || exit 1
play() {  # folder, then the command
  local dir=$1
  shift
  cp "$run"/*.map "$dir"/ || return 1
  bash "$here/war_script.sh" > "$dir/script.txt"
  (cd "$dir" && KR_HOST=headless KR_HOST_SCRIPT=script.txt KR_MUTE=1 timeout 300 "$@" --seed 12345 \
     > game.out 2> game.err)
}
play "$work/linux" "$linux" || { echo "FAIL: the Linux program ended with status $?"; cat "$work/linux/game.err"; exit 1; }
play "$work/cross" "$emulator" "$program" || {
  echo "FAIL: $(basename "$program") ended with status $?"
  cat "$work/cross/game.err"
  tail -20 "$work/cross/log" 2>/dev/null
  exit 1
}
for f in log game.sav; do
  [ -s "$work/linux/$f" ] || { echo "FAIL: the Linux program wrote no $f"; exit 1; }
  [ -s "$work/cross/$f" ] || { echo "FAIL: $(basename "$program") wrote no $f"; exit 1; }
done
# Addresses differ between hosts and runs: 0x... and the background
# pictures' handles, which the trace prints in bare hexadecimal.
norm() { sed -E 's/0x[0-9a-fA-F]+/ADDR/g; s/(_backgrd=) [0-9a-fA-F]+$/\1 ADDR/' "$1"; }
if ! diff <(norm "$work/linux/log") <(norm "$work/cross/log") > "$work/log.diff"; then
  echo "FAIL: the traces differ (< Linux, > $(basename "$program")):"
  head -40 "$work/log.diff"
  exit 1
fi
echo "ok: the same trace, $(wc -l < "$work/linux/log") lines"
cmp "$work/linux/game.sav" "$work/cross/game.sav" || { echo "FAIL: the saved games differ"; exit 1; }
echo "ok: the same game.sav, $(wc -c < "$work/linux/game.sav") bytes"
if grep -q $'\r' "$work/cross/log" "$work/cross/game.sav"; then
  echo "FAIL: CR line ends in the trace or the saved game"
  exit 1
fi
echo "PASS"

#!/usr/bin/env bash
# A stripped install (cmake --install --strip) still carries the program's
# resource archive: the stripped program has no symbol table and still draws
# its pictures, the intro and the scenario screen, on the headless backend.
# Usage: strip_test.sh BUILDDIR WORKDIR
set -uo pipefail
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work/data"
. "$(dirname "$0")/common.sh"
install_into "$build" "$work/prefix" --strip
program=$work/prefix/libexec/kettlerain/kettlerain
plain=$build/run/kettlerain
readelf -S "$program" | grep -q '\.symtab' && fail "the installed program was not stripped"
size=$(stat -c %s "$program")
[ "$size" -lt "$(stat -c %s "$plain")" ] || fail "the stripped program is not smaller than the built one"
echo "ok: stripped, $size bytes against $(stat -c %s "$plain")"
printf "window Vorli's Kettlerain\nshot %s/intro.png\nkey n control\nshot %s/scenario.png\nclose\n" \
  "$work" "$work" >"$work/script.txt"
XDG_DATA_HOME=$work/data KR_HOST=headless KR_HOST_SCRIPT=$work/script.txt SDL_AUDIODRIVER=dummy \
  timeout 60 "$work/prefix/games/kettlerain" >"$work/game.out" 2>&1
status=$?
[ "$status" = 0 ] || { cat "$work/game.out"; fail "the stripped program ended with status $status"; }
grep -q "Can't read resource" "$work/data/kettlerain/log" && fail "the stripped program lost its pictures"
grep -q '^scnscr_create:1:$' "$work/data/kettlerain/log" || fail "no scenario screen in the trace"
[ -s "$work/intro.png" ] && [ -s "$work/scenario.png" ] || fail "no screenshots"
echo "ok: the stripped program shows the intro and the scenario screen"
echo "PASS"

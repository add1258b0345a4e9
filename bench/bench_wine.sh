#!/usr/bin/env bash
# The Windows program in a real window under Wine (a private Xvfb with
# openbox, the win32 backend), against bench/gdi_peer.cpp, a minimal GDI
# program of the same window size, in the same run:
#
#   first_frame_ms_*      from starting the program (wine) to its first
#                         present, as the driver sees the stamp arrive
#   click_us_*            a left click taken (the program's own stamp) to the
#                         present that shows what it did; for the game, a
#                         target-marker click on Computerdom's map
#   peak_working_set_mb_* the process's peak working set at its end
#
# each the median of RUNS runs (default 5), then RATIO lines (peer / game:
# above 1 the game is faster or smaller than the peer, below 1 slower or
# larger).
#
# Usage: bench/bench_wine.sh WINDOWS_TREE [RUNS]. Not part of the test run.
set -uo pipefail
tree=$(cd "${1:?usage: bench_wine.sh WINDOWS_TREE [RUNS]}" && pwd)
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
game=$tree/run/kettlerain.exe
peer=$tree/bench/gdi_peer.exe
[ -x "$game" ] && [ -x "$peer" ] || { echo "build kettlerain and gdi_peer in $tree first" >&2; exit 1; }
for tool in Xvfb openbox xdotool wine wineserver xprop; do
  command -v "$tool" >/dev/null || { echo "bench_wine: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
cd "$work" || exit 1
cp "$game" "$tree"/run/*.map "$tree"/run/*.wav "$tree"/run/help.hlp .
cp -r "$tree/run/fonts" .
cp "$peer" .
export WINEPREFIX=${KR_WINE_WINDOWS_PREFIX:-$tree/wine-windows} WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
[ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1; wineserver -w; }
xvfb_pid= ob_pid=
fail() { echo "bench_wine: $*" >&2; exit 1; }
cleanup() {
  wineserver -k 2>/dev/null
  [ -n "$ob_pid" ] && kill "$ob_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  [ -n "${KR_BENCH_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
. "$here/../tests/xvfb.sh" >/dev/null
openbox --sm-disable >/dev/null 2>&1 &
ob_pid=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
# Wine's own start (its server, its services) is not the programs' cost.
wine cmd /c exit 0 >/dev/null 2>&1

# Runs a program: its stderr lines with the time they arrived (µs since the
# start) in stamps.txt; returns when the window is up.
run_pid=
start() {  # exe args...
  rm -f stamps.txt
  local t0=${EPOCHREALTIME/./}
  KR_HOST_TIMES=1 wine "$@" 2> >(while IFS= read -r l; do echo "$((${EPOCHREALTIME/./} - t0)) ${l%$'\r'}"; done >stamps.txt) \
    >/dev/null &
  run_pid=$!
  for _ in $(seq 300); do
    grep -q ' present$' stamps.txt 2>/dev/null && return 0
    sleep 0.05
  done
  fail "$1 showed no window"
}
first_frame_ms() { awk '$4 == "present" { printf "%.1f\n", $1 / 1000; exit }' stamps.txt; }
# Each click's stamp to the next present's, in the program's own clock.
clicks_us() {
  awk '$4 == "click" { c = $3; next } $4 == "present" && c { print $3 - c; c = 0 }' stamps.txt
}
peak_mb() { awk '$4 == "peak-working-set" { printf "%.1f\n", $5 / 1048576 }' stamps.txt; }
idle() {  # no new stamp for 500 ms
  local last=-1 n
  for _ in $(seq 200); do
    n=$(wc -l <stamps.txt)
    [ "$n" = "$last" ] && return 0
    last=$n
    sleep 0.5
  done
}
ends() {
  for _ in $(seq 200); do kill -0 "$run_pid" 2>/dev/null || break; sleep 0.05; done
  wait "$run_pid" 2>/dev/null
  sleep 0.2
}
client_at() {  # title -> X Y of the client area
  local w
  w=$(xdotool search --sync --onlyvisible --name "^$1\$" | head -n1)
  xwininfo -id "$w" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

: >game_first.txt; : >game_click.txt; : >game_peak.txt
: >peer_first.txt; : >peer_click.txt; : >peer_peak.txt
for r in $(seq "$runs"); do
  # The peer: its window, three clicks, closed.
  start ./gdi_peer.exe
  first_frame_ms >>peer_first.txt
  read -r x y <<<"$(client_at 'GDI Peer')"
  for c in 0 1 2; do
    xdotool mousemove $((x + 343 + 50 * c)) $((y + 105)) click 1
    sleep 0.3
  done
  idle
  xdotool key alt+F4
  ends
  clicks_us >>peer_click.txt
  peak_mb >>peer_peak.txt

  # The game: its intro, a new war on the small map, three targets, Exit.
  start ./kettlerain.exe --seed "$r" --mute
  first_frame_ms >>game_first.txt
  idle
  read -r x y <<<"$(client_at "Vorli's Kettlerain")"
  xdotool key ctrl+n
  idle
  xdotool mousemove $((x + 100)) $((y + 532)) click 1
  idle
  for c in 0 1 2; do
    xdotool mousemove $((x + 343 + 50 * c)) $((y + 105)) click 1
    sleep 0.3
  done
  idle
  awk '$4 == "click" { n++ } END { exit !(n >= 5) }' stamps.txt || fail "the game saw too few clicks"
  xdotool key ctrl+x
  ends
  # The marker clicks are the last three.
  clicks_us | tail -n 3 >>game_click.txt
  peak_mb >>game_peak.txt
  echo "run $r: game first frame $(tail -n1 game_first.txt) ms, peer $(tail -n1 peer_first.txt) ms" >&2
done

gf=$(median <game_first.txt) pf=$(median <peer_first.txt)
gc=$(median <game_click.txt) pc=$(median <peer_click.txt)
gp=$(median <game_peak.txt) pp=$(median <peer_peak.txt)
[ -n "$gf" ] && [ -n "$pf" ] && [ -n "$gc" ] && [ -n "$pc" ] || fail "some runs gave no figures"
echo "first_frame_ms_game $gf"
echo "first_frame_ms_gdi_peer $pf"
echo "click_us_game $gc"
echo "click_us_gdi_peer $pc"
echo "peak_working_set_mb_game ${gp:-?}"
echo "peak_working_set_mb_gdi_peer ${pp:-?}"
awk -v g="$gf" -v p="$pf" 'BEGIN { printf "RATIO wine_first_frame %.3f\n", p / g }'
awk -v g="$gc" -v p="$pc" 'BEGIN { printf "RATIO wine_click_to_paint %.3f\n", p / g }'
[ -n "$gp" ] && [ -n "$pp" ] && awk -v g="$gp" -v p="$pp" 'BEGIN { printf "RATIO wine_peak_working_set %.3f\n", p / g }'
exit 0

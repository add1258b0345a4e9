#!/usr/bin/env bash
# The installed launcher, started from a folder of its own with HOME and
# XDG_DATA_HOME in temporary folders, plays a whole war with a save on the
# headless backend: the saved war and the trace land in the player's data
# folder and nothing in the folder it was started from. A second start keeps
# the player's edited map and brings back a deleted one; a data folder that
# cannot be made stops the launcher with status 1. XDG_DATA_HOME counts only
# when it is an absolute path; --help and --version touch no data folder; a
# read-only data folder (tried as a user who is not root) is refused.
# Usage: launcher_test.sh BUILDDIR WORKDIR WAR_SCRIPT
set -uo pipefail
build=$1
work=$2
war=$3
rm -rf "$work"
mkdir -p "$work/start" "$work/home" "$work/xdg"
prefix=$work/prefix
. "$(dirname "$0")/common.sh"
fail() {
  echo "FAIL: $*"
  [ -f "$work/game.err" ] && { echo "--- program errors"; cat "$work/game.err"; }
  exit 1
}
install_into "$build" "$prefix"
launcher=$prefix/games/kettlerain
[ -x "$launcher" ] || fail "no launcher at $launcher"
data=$work/xdg/kettlerain
bash "$war" >"$work/war.txt"

cd "$work/start" || exit 1
HOME=$work/home XDG_DATA_HOME=$work/xdg KR_HOST=headless KR_HOST_SCRIPT=$work/war.txt SDL_AUDIODRIVER=dummy \
  timeout 150 "$launcher" >"$work/game.out" 2>"$work/game.err"
status=$?
[ "$status" = 0 ] || fail "the war ended with status $status"
[ "$(stat -c %a "$data")" = 700 ] || fail "the data folder has mode $(stat -c %a "$data"), expected 700"
echo "ok: data folder $data, mode 700"
for f in game.sav log sml.map med.map lrg.map crunch.wav cheer.wav boo.wav taps.wav help.hlp; do
  [ -s "$data/$f" ] || fail "no $f in the data folder"
done
echo "ok: game.sav, log, maps, sounds and help in the data folder"
grep -q '^eturn_create:1: save_flg= 1' "$data/log" || fail "the trace shows no save"
grep -q '^egame_create:1:$' "$data/log" || fail "the trace shows no end of the war"
echo "ok: the trace shows the save and the end of the war"
[ -z "$(ls -A "$work/start")" ] || fail "files written in the start folder: $(ls -A "$work/start")"
[ -z "$(ls -A "$work/home")" ] || fail "files written in HOME although XDG_DATA_HOME is set: $(ls -A "$work/home")"
echo "ok: nothing written in the start folder or HOME"

# The player's own copies stay; a missing one is copied again.
echo "# my own map" >>"$data/sml.map"
cp "$data/sml.map" "$work/edited.map"
rm "$data/med.map"
printf 'close\n' >"$work/close.txt"
HOME=$work/home XDG_DATA_HOME=$work/xdg KR_HOST=headless KR_HOST_SCRIPT=$work/close.txt \
  timeout 30 "$launcher" >/dev/null 2>"$work/game.err" || fail "a second start ended with status $?"
cmp -s "$data/sml.map" "$work/edited.map" || fail "the second start replaced the player's edited sml.map"
cmp -s "$data/med.map" "$prefix/share/kettlerain/med.map" || fail "the deleted med.map was not copied again"
echo "ok: an edited map is kept, a deleted one copied again"

# A recording named relative to the start folder is written there, and
# replays from there.
(cd "$work/start" && HOME=$work/home XDG_DATA_HOME=$work/xdg KR_HOST=headless KR_HOST_SCRIPT=$work/close.txt \
  timeout 30 "$launcher" --record turn.rec >/dev/null 2>"$work/game.err") || fail "a recorded start ended with status $?"
[ -s "$work/start/turn.rec" ] || fail "--record turn.rec wrote no recording in the start folder"
[ ! -e "$data/turn.rec" ] || fail "--record turn.rec wrote into the data folder"
(cd "$work/start" && HOME=$work/home XDG_DATA_HOME=$work/xdg KR_HOST=headless \
  timeout 30 "$launcher" --replay=turn.rec >/dev/null 2>"$work/game.err") || fail "--replay=turn.rec ended with status $?"
rm "$work/start/turn.rec"
(cd "$work/start" && HOME=$work/home XDG_DATA_HOME=$work/xdg KR_HOST=headless KR_HOST_SCRIPT=$work/close.txt \
  timeout 30 "$launcher" --record=other.rec >/dev/null 2>"$work/game.err") || fail "--record=other.rec ended with status $?"
[ -s "$work/start/other.rec" ] || fail "--record=other.rec wrote no recording in the start folder"
[ ! -e "$data/other.rec" ] || fail "--record=other.rec wrote into the data folder"
rm "$work/start/other.rec"
echo "ok: --record and --replay name files in the start folder"

# Without XDG_DATA_HOME the folder is ~/.local/share/kettlerain.
env -u XDG_DATA_HOME HOME="$work/home" KR_HOST=headless KR_HOST_SCRIPT=$work/close.txt \
  timeout 30 "$launcher" >/dev/null 2>"$work/game.err" || fail "a start with HOME only ended with status $?"
[ -s "$work/home/.local/share/kettlerain/sml.map" ] || fail "no data folder under HOME/.local/share"
echo "ok: HOME/.local/share/kettlerain without XDG_DATA_HOME"

# A relative XDG_DATA_HOME, also one that starts with '-', is ignored: the
# folder is the one under HOME, and nothing is made where the launcher starts.
for rel in xdg-relative -m --help; do
  rm -rf "$work/home/.local"
  (cd "$work/start" && HOME=$work/home XDG_DATA_HOME=$rel KR_HOST=headless KR_HOST_SCRIPT=$work/close.txt \
    timeout 30 "$launcher" >/dev/null 2>"$work/game.err") || fail "XDG_DATA_HOME=$rel ended with status $?"
  [ -s "$work/home/.local/share/kettlerain/sml.map" ] || fail "XDG_DATA_HOME=$rel: no data folder under HOME/.local/share"
  [ -z "$(ls -A "$work/start")" ] || fail "XDG_DATA_HOME=$rel: files made in the start folder: $(ls -A "$work/start")"
done
echo "ok: a relative XDG_DATA_HOME (also -m and --help) is ignored"
(cd "$work/start" && env -u XDG_DATA_HOME HOME=home-relative KR_HOST=headless KR_HOST_SCRIPT=$work/close.txt \
  timeout 30 "$launcher" >"$work/rel.out" 2>&1)
status=$?
[ "$status" = 1 ] || fail "a relative HOME gave status $status, expected 1"
grep -q "cannot choose a data folder" "$work/rel.out" || fail "a relative HOME: $(cat "$work/rel.out")"
[ -z "$(ls -A "$work/start")" ] || fail "a relative HOME: files made in the start folder: $(ls -A "$work/start")"
echo "ok: a relative HOME is no data folder either"

# --help and --version print, make no data folder and copy nothing.
for opt in --help --version; do
  XDG_DATA_HOME=$work/fresh HOME=$work/home timeout 30 "$launcher" "$opt" >"$work/print.out" 2>&1 ||
    fail "$opt ended with status $?"
  [ -s "$work/print.out" ] || fail "$opt printed nothing"
  [ ! -e "$work/fresh" ] || fail "$opt made the data folder"
done
echo "ok: --help and --version make no data folder"

# A read-only data folder, for a user who is not root (root may write in any
# folder): the message and status 1, nothing copied, the game not started.
if [ "$(id -u)" = 0 ]; then as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups); else as_user=(); fi
ro=$(mktemp -d)
chmod 755 "$ro"
cp -r "$prefix" "$ro/prefix"
mkdir -p "$ro/xdg/kettlerain"
cp "$prefix/share/kettlerain/sml.map" "$ro/xdg/kettlerain/"
[ "$(id -u)" = 0 ] && chown -R 65534:65534 "$ro/xdg"
chmod 555 "$ro/xdg/kettlerain"
"${as_user[@]}" env HOME="$ro" XDG_DATA_HOME="$ro/xdg" KR_HOST=headless KR_HOST_SCRIPT=$work/close.txt \
  timeout 30 "$ro/prefix/games/kettlerain" >"$work/ro.out" 2>&1
status=$?
left=$(ls -A "$ro/xdg/kettlerain")
chmod 755 "$ro/xdg/kettlerain"
rm -rf "$ro"
[ "$status" = 1 ] || fail "a read-only data folder gave status $status, expected 1: $(cat "$work/ro.out")"
grep -qx "kettlerain: cannot write in the data folder $ro/xdg/kettlerain" "$work/ro.out" ||
  fail "no clear message for a read-only data folder: $(cat "$work/ro.out")"
[ "$left" = sml.map ] || fail "the read-only data folder now holds: $left"
echo "ok: a read-only data folder: status 1 and \"$(cat "$work/ro.out")\""

# A data folder that cannot be made: a clear message and status 1.
touch "$work/plainfile"
XDG_DATA_HOME=$work/plainfile/below KR_HOST=headless KR_HOST_SCRIPT=$work/close.txt \
  timeout 30 "$launcher" >"$work/nodata.out" 2>&1
status=$?
[ "$status" = 1 ] || fail "an impossible data folder gave status $status, expected 1"
grep -q "cannot make the data folder $work/plainfile/below/kettlerain" "$work/nodata.out" ||
  fail "no clear message for an impossible data folder: $(cat "$work/nodata.out")"
echo "ok: status 1 and \"$(cat "$work/nodata.out")\""
echo "PASS"

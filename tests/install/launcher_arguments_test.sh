#!/usr/bin/env bash
# What the installed launcher hands the game: relative names given to
# --record and --replay, in either form, are made whole against the folder
# the player started in; every other argument, and everything after --,
# goes through as it was. A data folder the player cannot write in stops
# the launcher with a message before it copies anything or starts the game
# (checked as a user who is not root, as root may write anywhere).
# Usage: launcher_arguments_test.sh BUILDDIR WORKDIR
set -uo pipefail
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
. "$(dirname "$0")/common.sh"
install_into "$build" "$work/prefix"
launcher=$work/prefix/games/kettlerain
program=$(sed -n 's|^program="\$here/\(.*\)"$|\1|p' "$launcher")
[ -n "$program" ] || fail "the launcher names no program"

# The launcher beside a stand-in for the game that prints its arguments.
fake=$work/fake
mkdir -p "$fake/games" "$(dirname "$fake/games/$program")" "$work/start" "$work/xdg"
cp "$launcher" "$fake/games/kettlerain"
cp -r "$work/prefix/share" "$fake/share"
cat >"$fake/games/$program" <<'STUB'
#!/bin/sh
for a in "$@"; do printf '[%s]' "$a"; done
echo
STUB
chmod +x "$fake/games/$program"
s=$work/start
check() {  # expected, then the arguments
  local want=$1
  shift
  local got
  got=$(cd "$s" && XDG_DATA_HOME=$work/xdg "$fake/games/kettlerain" "$@" 2>&1)
  [ "$got" = "$want" ] || fail "arguments $* went to the game as $got, expected $want"
}
check "[--record][$s/a.rec]" --record a.rec
check "[--replay][$s/b.rec]" --replay b.rec
check "[--replay=$s/b.rec]" --replay=b.rec
check "[--record=$s/a.rec]" --record=a.rec
check "[--record][$s/sub/my turn.rec]" --record "sub/my turn.rec"
check "[--record][/abs/a.rec][--replay=/abs/b.rec]" --record /abs/a.rec --replay=/abs/b.rec
check "[--record=][--replay][]" --record= --replay ''
check "[--seed][5][--scale][2][--mute][--record][$s/c.rec]" --seed 5 --scale 2 --mute --record c.rec
check "[--][--record][a.rec][--replay=b.rec]" -- --record a.rec --replay=b.rec
check "[--mute][--][x][--record][a.rec]" --mute -- x --record a.rec
check "[--recording][a.rec][--replays=b]" --recording a.rec --replays=b
check "[operand][--record][$s/-x]" operand --record -x
check "" 
echo "ok: --record and --replay made whole, the rest passed on as given"

# A read-only data folder, as a user who is not root.
if [ "$(id -u)" = 0 ]; then
  user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  ro=$(mktemp -d /tmp/kr-readonly.XXXXXX)
  chmod 755 "$ro" "$fake"
  chmod -R a+rX "$fake"
  chown 65534:65534 "$ro"
else
  user=()
  ro=$work/readonly
  mkdir -p "$ro"
fi
trap 'rm -rf "$ro"' EXIT
mkdir "$ro/kettlerain"
[ "$(id -u)" = 0 ] && chown 65534:65534 "$ro/kettlerain"
chmod 555 "$ro/kettlerain"
out=$(cd / && env -i PATH=/usr/bin:/bin XDG_DATA_HOME="$ro" "${user[@]}" "$fake/games/kettlerain" --mute 2>&1)
status=$?
[ "$status" = 1 ] || fail "a read-only data folder gave status $status ($out), expected 1"
[ "$out" = "kettlerain: cannot write in the data folder $ro/kettlerain" ] || fail "the message was: $out"
[ -z "$(ls -A "$ro/kettlerain")" ] || fail "files copied into the read-only folder: $(ls -A "$ro/kettlerain")"
echo "ok: a read-only data folder: status 1 and \"$out\""
echo "PASS"

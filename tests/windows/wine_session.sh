# shellcheck shell=bash
# Shared start of the real-window tests of the Windows program, sourced with
# KETTLERAIN.EXE (or another program of the run folder) RUNDIR WORKDIR as $1 $2 $3 and, for the tests that compare
# pixels, the Linux tree's program in $linux_program: a fresh work folder
# with the program and the files of the run folder; a private Xvfb with a
# window manager (openbox); a Wine prefix of the tests' own, made once in
# the build tree; and helpers to start the game, wait for it to be idle,
# find its windows and play a host input script through xdotool.
#
# A session counts as idle when neither the trace nor the host's timing
# probe (KR_HOST_TIMES=1: a line at every present and sleep) has grown for
# $quiet_ms milliseconds: an animation sleeps between its frames, and a game
# waiting for input does neither.
set -uo pipefail
exe=$1
run=$2
work=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
quiet_ms=${quiet_ms:-700}

for tool in Xvfb xdotool import convert compare openbox wine wineboot wineserver xprop flock; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup windows installs it)"
    exit 77
  fi
done

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
prog=$(basename "$exe")
cp "$exe" "./$prog"
for f in "$run"/*.map "$run"/*.wav "$run"/help.hlp "$run"/krhelp.exe; do
  [ -e "$f" ] && cp "$f" .
done
[ -d "$run/fonts" ] && cp -r "$run/fonts" .

game_pid=
ob_pid=
xvfb_pid=
fail() {
  echo "FAIL: $*"
  echo "--- program errors"
  tail -n 20 game.err 2>/dev/null | grep -v '^kr-time'
  echo "--- last trace lines"
  tail -n 20 log 2>/dev/null
  exit 1
}
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null
  [ -n "$ob_pid" ] && kill "$ob_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# The tests' Wine prefix: made once beside the deps/ of the tree (the first
# test waits for it), then each test's wineserver ends with the test.
tree=$work
while [ "$tree" != / ] && [ ! -d "$tree/deps" ]; do tree=$(dirname "$tree"); done
[ -d "$tree/deps" ] || tree=$work
export WINEPREFIX=${KR_WINE_WINDOWS_PREFIX:-$tree/wine-windows}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  (
    flock 9
    [ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1 && wineserver -w; }
  ) 9>"$WINEPREFIX.lock"
fi
[ -f "$WINEPREFIX/system.reg" ] || fail "the Wine prefix $WINEPREFIX could not be made"
wineserver -k 2>/dev/null

. "$here/../xvfb.sh"
openbox --sm-disable >openbox.log 2>&1 &
ob_pid=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start"

# Starts the program with the arguments given; its output in game.out, game.err.
start_game() {
  rm -f log game.out game.err
  KR_HOST_TIMES=1 wine "./$prog" "$@" >game.out 2>game.err &
  game_pid=$!
}

now_ms() { date +%s%3N; }

# Waits until the game is idle (at most 60 s).
settle() {
  local last="" size since
  since=$(now_ms)
  local deadline=$((since + 60000))
  while [ "$(now_ms)" -lt $deadline ]; do
    size="$(stat -c %s log 2>/dev/null || echo 0):$(stat -c %s game.err 2>/dev/null || echo 0)"
    if [ "$size" != "$last" ]; then
      last=$size
      since=$(now_ms)
    elif [ $(($(now_ms) - since)) -ge "$quiet_ms" ]; then
      return 0
    fi
    kill -0 "$game_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  fail "the game never became idle"
}

trace_has() {  # pattern, tenths of a second
  for _ in $(seq "$2"); do
    grep -qE "$1" log 2>/dev/null && return 0
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  grep -qE "$1" log 2>/dev/null
}

# The visible window titled exactly $1 in $wid, its client area in X, Y,
# WIDTH, HEIGHT (tenths of a second to wait in $2, default 200).
find_window() {
  local name=$1 tries=${2:-200}
  wid=
  for _ in $(seq "$tries"); do
    wid=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | tail -n1)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window titled '$name'"
  client_geometry "$wid"
}

# The client area of X window $1 in X, Y, WIDTH, HEIGHT, from the X server
# itself (xdotool's own answer counts the window manager's frame twice for
# a window Wine places).
client_geometry() {
  local info
  info=$(xwininfo -id "$1") || fail "no X window $1"
  X=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  Y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
  HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
}

# The xdotool name of a host script's key name.
xkey() {
  case $1 in
    enter) echo Return ;; escape) echo Escape ;; tab) echo Tab ;; backspace) echo BackSpace ;;
    space) echo space ;; left) echo Left ;; right) echo Right ;; up) echo Up ;; down) echo Down ;;
    home) echo Home ;; end) echo End ;; pageup) echo Prior ;; pagedown) echo Next ;;
    insert) echo Insert ;; delete) echo Delete ;; f[0-9]*) echo "F${1#f}" ;; *) echo "$1" ;;
  esac
}

# The xdotool button of a host script's button name.
xbutton() {
  case ${1:-left} in right) echo 3 ;; middle) echo 2 ;; *) echo 1 ;; esac
}

# Plays a host input script (host.h's format) on the real windows: each
# step once the game is idle, "shot FILE" as a picture of the client area
# of the window the script targets. An optional function on_step, when
# defined, is called with each step's line before it is played.
play_script() {
  local line op a b
  while IFS= read -r line; do
    [ -z "$line" ] && continue
    settle
    read -r op a b rest <<<"$line"
    if declare -F on_step >/dev/null; then on_step "$line"; fi
    case $op in
      seed) ;;
      window)
        find_window "${line#window }"
        xdotool windowactivate --sync "$wid" 2>/dev/null || true
        ;;
      click | down | up | move)
        local mods="" button=1 w
        for w in $line; do
          case $w in shift) mods="$mods shift" ;; control) mods="$mods ctrl" ;;
            left | right | middle) button=$(xbutton "$w") ;; esac
        done
        local m
        for m in $mods; do xdotool keydown "$m"; done
        xdotool mousemove $((X + a)) $((Y + b))
        case $op in
          click) xdotool click "$button" ;;
          down) xdotool mousedown "$button" ;;
          up) xdotool mouseup "$button" ;;
        esac
        for m in $mods; do xdotool keyup "$m"; done
        ;;
      key)
        local k chord w
        k=$(xkey "$a")
        chord=$k
        for w in ${line#key "$a"}; do
          case $w in shift) chord="shift+$chord" ;; control) chord="ctrl+$chord" ;; alt) chord="alt+$chord" ;; esac
        done
        xdotool key "$chord"
        ;;
      type) xdotool type --delay 30 "${line#type }" ;;
      wait) sleep "$(awk -v ms="$a" 'BEGIN { printf "%.3f", ms / 1000 }')" ;;
      shot) import -window "$wid" "$a" || fail "no screenshot of window $wid" ;;
      close) xdotool key alt+F4 ;;
      quit) ;;
      *) fail "the script step '$line' is not known here" ;;
    esac
  done
  settle
}

# Waits for the game to end with status 0 after what $1 names.
game_ends() {
  for _ in $(seq 300); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "$1 did not end the game"
  wait "$game_pid"
  local status=$?
  game_pid=
  [ "$status" = 0 ] || fail "the game ended with status $status after $1"
}

# Compares the Windows program's screenshots with the Linux program's: the
# same script played by the Linux tree's program on the headless backend,
# with the same seed, in a folder of its own. Every picture named must be
# the same pixels. Returns 77 (skip) without a Linux program.
linux_shots() {  # script seed folder
  [ -n "${linux_program:-}" ] && [ -x "$linux_program" ] || return 77
  rm -rf "$3"
  mkdir -p "$3"
  cp "$run"/*.map "$3/"
  (cd "$3" && KR_HOST=headless KR_HOST_SCRIPT="$1" timeout 120 "$linux_program" --seed "$2" --mute \
    >game.out 2>game.err) || fail "the Linux program failed on the script (see $3)"
}

same_pixels() {  # windows.png linux.png what
  [ -s "$1" ] || fail "no screenshot $1 ($3)"
  [ -s "$2" ] || fail "the Linux program made no screenshot $2 ($3)"
  local wsize lsize diff
  wsize=$(identify -format '%wx%h' "$1")
  lsize=$(identify -format '%wx%h' "$2")
  [ "$wsize" = "$lsize" ] || fail "$3: the Windows client area is $wsize, the Linux one $lsize"
  diff=$(compare -metric AE "$1" "$2" "diff-$(basename "$1")" 2>&1 >/dev/null)
  [ "$diff" = 0 ] || fail "$3: $diff pixels differ from the Linux program's (diff-$(basename "$1"))"
  echo "ok: $3 looks as on Linux"
}

# shellcheck shell=bash
# Shared start of the real-window tests of the game, sourced with KETTLERAIN
# RUNDIR WORKDIR as $1 $2 $3 (and demo_args, xvfb_screen as real_window.sh
# takes them): a work folder with the program, the maps and the sounds, the
# program started on its own Xvfb, and waiting on the trace, on the end of an
# animation, on the game window and on the end of the game.
work=$3
rm -rf "$work"
mkdir -p "$work"
cp "$1" "$work/kettlerain"
cp "$2"/*.map "$work/" || { echo "FAIL: no maps in $2"; exit 1; }
cp "$2"/*.wav "$work/" 2>/dev/null
demo=$work/kettlerain
. "$(dirname "${BASH_SOURCE[0]}")/../real_window.sh"

trace_has() {  # pattern, tenths of a second
  for _ in $(seq "$2"); do
    grep -qE "$1" log 2>/dev/null && return 0
    kill -0 "$demo_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  grep -qE "$1" log 2>/dev/null
}

# Waits until the trace has not grown for a second (an animation has ended).
settle() {
  local last=-1 size
  for _ in $(seq 60); do
    size=$(stat -c %s log 2>/dev/null || echo 0)
    [ "$size" = "$last" ] && return 0
    last=$size
    sleep 1
  done
}

# The game window in $wid and its client geometry in X, Y, WIDTH, HEIGHT.
window_geometry() {
  wid=$(xdotool search --sync --name "^Vorli's Kettlerain\$" | head -n1)
  [ -n "$wid" ] || fail "xdotool cannot find the window"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
}

# Waits for the game to end with status 0 after what $1 names.
game_ends() {
  for _ in $(seq 150); do
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$demo_pid" 2>/dev/null && fail "$1 did not end the game"
  wait "$demo_pid"
  local status=$?
  demo_pid=
  [ "$status" = 0 ] || fail "the game ended with status $status after $1"
}

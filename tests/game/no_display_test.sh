#!/usr/bin/env bash
# The program with no display to reach, as a session without one starts it:
# however the window system is chosen, the first line on standard error is
# the game's own message, with nothing from the libraries before it, and the
# game ends with status 2.
# Usage: no_display_test.sh KETTLERAIN WORKDIR
set -uo pipefail
game=$(realpath "$1")
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
for how in "" "XDG_SESSION_TYPE=wayland" "KR_VIDEO=wayland" "KR_VIDEO=x11" "KR_HOST=wayland" \
           "XDG_RUNTIME_DIR=$work WAYLAND_DISPLAY=nothing-here"; do
  # shellcheck disable=SC2086  # each case is a list of assignments
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u KR_HOST -u KR_VIDEO -u XDG_SESSION_TYPE $how \
    SDL_AUDIODRIVER=dummy timeout 30 "$game" >out.txt 2>err.txt
  status=$?
  [ "$status" = 2 ] || fail "with '${how}' the game ended with status $status, not 2: $(cat err.txt)"
  first=$(head -n1 err.txt)
  case "$first" in
    "kettlerain: no window system could be reached"*) ;;
    *) fail "with '${how}' standard error begins with '$first', not the game's message" ;;
  esac
  echo "ok: with '${how:-nothing set}' the game's message comes first"
done
echo "PASS"

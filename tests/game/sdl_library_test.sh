#!/usr/bin/env bash
# libSDL2 is opened by the sdl backend when it starts, never by the loader:
# the program file does not need it, a headless war never loads it, and
# when it cannot be opened (or lacks a function) the program says so and
# ends as it does without a window system, with status 2, not a crash.
# Usage: sdl_library_test.sh KETTLERAIN RUNDIR WORKDIR
. "$(dirname "$0")/headless_run.sh"

needed=$(readelf -d ./kettlerain | grep '(NEEDED)') || fail "readelf shows no NEEDED libraries"
[[ $needed == *libc.so* ]] || fail "readelf shows no libc among: $needed"
[[ $needed == *libSDL2* ]] && fail "the program needs libSDL2 when it loads: $needed"
echo "ok: the program does not need libSDL2 when it loads"

printf "window Vorli's Kettlerain\nclose\n" >script.txt
env -u DISPLAY -u WAYLAND_DISPLAY KR_HOST=headless KR_HOST_SCRIPT=script.txt LD_DEBUG=files LD_DEBUG_OUTPUT=ld \
  timeout 60 ./kettlerain >game.out 2>game.err
status=$?
[ "$status" = 0 ] || fail "the headless game ended with status $status"
cat ld.* >ld.txt 2>/dev/null
grep -q 'file=libfontconfig' ld.txt || fail "LD_DEBUG shows no libraries loaded"
grep -q 'file=libSDL2' ld.txt && fail "the headless game loaded libSDL2"
echo "ok: a headless game never loads libSDL2"

# Without libSDL2 (a missing file; a library without SDL's functions): the
# start fails before any display is tried, and the host's line says why.
nosdl=$(ldd ./kettlerain | awk '/libz\.so/ {print $3}')
[ -f "$nosdl" ] || fail "no libz found to stand for a library without SDL"
for c in "$work/none/libSDL2.so|cannot load $work/none/libSDL2.so" "$nosdl|$nosdl has no SDL_"; do
  lib=${c%%|*}
  want=${c#*|}
  env -u WAYLAND_DISPLAY -u KR_HOST DISPLAY=:0 KR_SDL_LIBRARY="$lib" timeout 30 ./kettlerain >game.out 2>game.err
  status=$?
  [ "$status" = 2 ] || fail "KR_SDL_LIBRARY=$lib gave status $status, expected 2"
  grep -qF "host: $want" game.err || fail "KR_SDL_LIBRARY=$lib: no line saying '$want'"
  grep -q 'needs a display' game.err || fail "KR_SDL_LIBRARY=$lib: not the message of a failed start"
  echo "ok: KR_SDL_LIBRARY=$lib: status 2, $want"
done
echo PASS

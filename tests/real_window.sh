# Shared start of the real-window tests, sourced by each test's script with
# the demo program in $demo and a work folder in $work (and, if set, its
# arguments in the array demo_args and the screen in xvfb_screen, default
# 1024x768x24): checks the tools,
# starts a private Xvfb on a free display, starts the demo on the sdl backend
# with its output in demo.out and demo.err, and gives fail and wait_for.
mkdir -p "$work"
cd "$work" || exit 1

for tool in Xvfb xdotool import convert; do
  if ! command -v "$tool" >/dev/null; then
    if [ "$tool" = Xvfb ]; then
      echo "SKIP: Xvfb is not installed (scripts/setup installs it)"
      exit 77
    fi
    echo "FAIL: $tool is not installed (scripts/setup installs it)"
    exit 1
  fi
done

xvfb_pid=
demo_pid=
# Every present is checked against the framebuffer it should show: a test
# that passes fails after all when a window showed other pixels.
export KR_SDL_CHECK_PRESENT=1
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  if grep -s -m 3 'kr-present-mismatch' ./*.err; then
    echo "FAIL: after a present the window did not show its framebuffer (the lines above)"
    exit 1
  fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- demo output"
  cat demo.out 2>/dev/null
  echo "--- demo errors"
  cat demo.err 2>/dev/null
  exit 1
}

rm -f demo.out demo.err shot.png
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
# real_window_video=wayland: the program shows its windows on weston,
# nested in that Xvfb.
weston_pid=
[ "${real_window_video:-x11}" = wayland ] && . "$(dirname "${BASH_SOURCE[0]}")/weston.sh"

# In a sanitizer build, the system libraries SDL loads (D-Bus, X drivers) keep
# allocations at exit; our own code's leaks are checked by the unit tests.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  KR_HOST="${real_window_host-sdl}" SDL_AUDIODRIVER=dummy "$demo" ${demo_args[@]+"${demo_args[@]}"} >demo.out 2>demo.err &
demo_pid=$!

wait_for() {  # pattern, tenths of a second
  for _ in $(seq "$2"); do
    grep -qE "$1" demo.out 2>/dev/null && return 0
    kill -0 "$demo_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  grep -qE "$1" demo.out 2>/dev/null
}

screen_pixel() {  # file x y -> RRGGBB of that screen pixel
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -oE '#[0-9A-Fa-f]{6}' | head -n1 | tr -d '#' |
    tr 'a-f' 'A-F'
}

end_on_escape() {  # the demo must say "bye" on Escape and end with status 0
  xdotool key Escape
  wait_for '^bye$' 50 || fail "the demo did not end on Escape"
  wait "$demo_pid"
  local status=$?
  demo_pid=
  [ "$status" = 0 ] || fail "the demo ended with status $status"
  echo "PASS"
}

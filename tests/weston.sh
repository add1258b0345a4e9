# shellcheck shell=bash
# Starts Debian's weston nested in the private Xvfb (its X11 backend, one
# output filling the Xvfb screen) with its own XDG_RUNTIME_DIR and socket in
# the current folder, and exports what a Wayland client needs to reach it.
# Sourced after xvfb.sh; sets weston_pid for the caller's clean-up. The
# output's scale is $weston_scale when set, else 1.
if ! command -v weston >/dev/null; then
  echo "SKIP: weston is not installed (scripts/setup installs it)"
  exit 77
fi
screen=${xvfb_screen:-1024x768x24}
screen=${screen%x*}
export XDG_RUNTIME_DIR=$PWD/runtime
rm -rf "$XDG_RUNTIME_DIR"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# A plain background and no panel, animations or screen lock: windows are
# found on the screenshots by their colours, and shown at once.
cat >weston.ini <<INI
[core]
idle-time=0
[shell]
background-color=0xff204060
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
[keyboard]
keymap_layout=us
INI
# The output's size is given in its own units, each scale x scale pixels.
weston --config="$PWD/weston.ini" --backend=x11-backend.so --socket=kr-weston \
  --width="$((${screen%x*} / ${weston_scale:-1}))" --height="$((${screen#*x} / ${weston_scale:-1}))" \
  --scale="${weston_scale:-1}" --idle-time=0 >weston.log 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/kr-weston" ] && grep -q "launching '.*weston-desktop-shell'" weston.log && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/kr-weston" ] || { cat weston.log; fail "weston did not start"; }
export WAYLAND_DISPLAY=kr-weston
# The desktop shell is ready when its background is shown.
for _ in $(seq 50); do
  import -window root weston.png 2>/dev/null &&
    [ "$(convert weston.png -crop 1x1+5+5 -depth 8 txt:- | grep -oE '#[0-9A-F]{6}' | head -n1)" = "#204060" ] && break
  sleep 0.1
done
# weston's X11 backend moves its pointer by the X pointer's steps, from
# where its own pointer started: pushed against two opposite corners, it
# stands where the X pointer does from then on.
xdotool mousemove "${screen%x*}" "${screen#*x}"
sleep 0.1
xdotool mousemove 0 0
sleep 0.1
echo "weston on $WAYLAND_DISPLAY in $DISPLAY"

# The client area of the program's window: the bounding box of the pixels
# of colour $1 on a new screenshot, in X, Y, WIDTH, HEIGHT.
wayland_geometry() {
  import -window root where.png 2>/dev/null || return 1
  local g
  g=$(convert where.png -fill black +opaque "$1" -fill white -opaque "$1" -trim -format '%w %h %X %Y' info:)
  read -r WIDTH HEIGHT X Y <<<"$g"
  X=${X#+}
  Y=${Y#+}
}

# Pixels of colour $3 in geometry $2 of picture $1 (any colour but #123457).
count() {
  convert "$1" -crop "$2" +repage -fill '#123457' +opaque "$3" -fill white -opaque "$3" \
    -fill black -opaque '#123457' -format '%[fx:round(mean*w*h)]' info:
}

# Waits until the game's grey client area is $1 x $2 on the screen.
wait_client() {
  for _ in $(seq 50); do
    wayland_geometry '#E0E0E0'
    [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ] && return 0
    sleep 0.2
  done
  return 1
}

# shellcheck shell=bash
# Starts a private Xvfb in the current folder and exports its DISPLAY; sets
# xvfb_pid for the caller's clean-up. Sourced after the caller defines fail;
# the screen is $xvfb_screen when set, else 1024x768x24.
# Xvfb picks a free display number itself and writes it to the given descriptor.
rm -f display.txt
Xvfb -displayfd 3 -screen 0 "${xvfb_screen:-1024x768x24}" -nolisten tcp 3>display.txt 2>xvfb.err &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s display.txt ] && break
  sleep 0.1
done
[ -s display.txt ] || { cat xvfb.err; fail "Xvfb did not start"; }
export DISPLAY=:$(head -n1 display.txt)
echo "Xvfb on $DISPLAY"

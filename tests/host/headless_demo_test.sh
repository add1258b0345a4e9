#!/usr/bin/env bash
# The host demo driven end to end with no display: the headless backend
# replays an input script, and the demo's report and snapshot must match.
# Usage: headless_demo_test.sh HOSTDEMO WORKDIR
set -uo pipefail
demo=$1
work=$2
mkdir -p "$work"
cd "$work" || exit 1
rm -f shot.png
cat >script.txt <<'SCRIPT'
window Host demo one
click 30 40
click 200 150 right shift
type kR
key f1 control
shot shot.png
window Host demo two
click 5 6 middle
key escape
SCRIPT
KR_HOST=headless KR_HOST_SCRIPT=script.txt timeout 30 "$demo" >demo.out 2>demo.err
status=$?
expected='window 1 client 40 60 320 240
window 2 client 420 60 200 150
ready
press window=1 button=left x=30 y=40 keys=1
press window=1 button=right x=200 y=150 keys=6
key window=1 code=75
char window=1 code=107
key window=1 code=16
key window=1 code=82
char window=1 code=82
key window=1 code=17
key window=1 code=112
press window=2 button=middle x=5 y=6 keys=16
key window=2 code=27
char window=2 code=27
bye'
if [ "$status" != 0 ] || [ "$(cat demo.out)" != "$expected" ]; then
  echo "FAIL: status $status; got:"
  cat demo.out demo.err
  echo "--- expected:"
  echo "$expected"
  exit 1
fi
[ -s shot.png ] && [ "$(head -c 4 shot.png | tail -c 3)" = PNG ] || { echo "FAIL: no snapshot"; exit 1; }
echo PASS

#!/usr/bin/env bash
# examples/hello, built out of the tree against the installed toolkit: with
# CMake (find_package(Kettlerain), Kettlerain::toolkit) and with pkg-config
# (kettlerain-toolkit, through the example's Makefile). Both programs run on
# the headless backend: a name typed in the text field is greeted by the
# button and by the menu's key, and the window shows the greeting.
# Usage: example_test.sh BUILDDIR EXAMPLEDIR WORKDIR
set -uo pipefail
build=$1
example=$2
work=$3
command -v make >/dev/null || { echo "SKIP: make is missing (scripts/setup developer installs it)"; exit 77; }
. "$(dirname "$0")/common.sh"
rm -rf "$work"
mkdir -p "$work/pc"
p=$work/prefix
install_into "$build" "$p"
[ -f "$p/include/kettlerain/window.h" ] || fail "no include/kettlerain/window.h"
compgen -G "$p/include/kettlerain/*_private.h" >/dev/null && fail "private headers installed"
pcdir=$(dirname "$(find "$p" -name kettlerain-toolkit.pc | head -n1)")
[ -f "$pcdir/kettlerain-toolkit.pc" ] || fail "no kettlerain-toolkit.pc"

cmake -S "$example" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$p" >"$work/cmake.out" 2>&1 &&
  cmake --build "$work/cmake" >>"$work/cmake.out" 2>&1 || { cat "$work/cmake.out"; fail "the CMake build of hello"; }
echo "ok: built with find_package(Kettlerain) and Kettlerain::toolkit"
cp "$example/hello.cpp" "$example/Makefile" "$work/pc/"
PKG_CONFIG_PATH=$pcdir make -C "$work/pc" hello >"$work/pc.out" 2>&1 || { cat "$work/pc.out"; fail "the pkg-config build of hello"; }
echo "ok: built with pkg-config kettlerain-toolkit"

for program in "$work/cmake/hello" "$work/pc/hello"; do
  shot=$program.png
  printf '%s\n' "window Hello" "click 150 54" "key end" "key backspace" "key backspace" "key backspace" \
    "key backspace" "key backspace" "type Ada" "click 298 54" "key g control" "shot $shot" "key q control" \
    >"$work/script.txt"
  (cd "$work" && KR_HOST=headless KR_HOST_SCRIPT=$work/script.txt timeout 30 "$program" >"$work/out.txt" 2>&1)
  status=$?
  [ "$status" = 0 ] || { cat "$work/out.txt"; fail "$program ended with status $status"; }
  [ "$(grep -c '^Hello, Ada!$' "$work/out.txt")" = 2 ] || fail "$program greeted: $(cat "$work/out.txt")"
  dark=$(convert "$shot" -crop 320x40+20+90 +repage -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:)
  [ "$dark" -gt 40 ] || fail "no greeting drawn in $shot ($dark dark pixels)"
  echo "ok: $(basename "$(dirname "$program")")/hello greets the name typed, by the button and by Ctrl+G"
done
echo "PASS"

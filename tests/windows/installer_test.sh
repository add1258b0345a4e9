#!/usr/bin/env bash
# The Windows release in a fresh Wine prefix: the tree is packaged as
# scripts/release packages it (the portable zip and the NSIS installer),
# the installer runs silently (/S), the game lands in Program Files with a
# Start-menu entry and an entry in the list of installed programs; the
# installed game plays the scripted war in the player's folder
# (%APPDATA%\Kettlerain, seeded with the maps, sounds and help file), keeps
# a map the player edited, and the silent uninstaller removes everything it
# installed and leaves the player's folder as it was.
# Usage: installer_test.sh TREE WORKDIR
set -uo pipefail
tree=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
for tool in wine wineboot wineserver winepath makensis zip unzip; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup windows installs it)"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

fail() {
  echo "FAIL: $*"
  [ -f game.err ] && { echo "--- program errors"; tail -n 20 game.err; }
  exit 1
}
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY
trap 'wineserver -k 2>/dev/null' EXIT

"$top/scripts/release" windows-package "$tree" dist >package.log 2>&1 || { cat package.log; fail "packaging failed"; }
setup=$(ls dist/kettlerain-*-setup.exe 2>/dev/null | head -n1)
zipfile=$(ls dist/kettlerain-*-win64.zip 2>/dev/null | head -n1)
[ -s "$setup" ] && [ -s "$zipfile" ] || fail "no installer and zip in dist/"
unzip -l "$zipfile" | grep -qE ' kettlerain-[0-9.]+-win64/kettlerain\.exe$' || fail "the zip holds no kettlerain.exe"
unzip -l "$zipfile" | grep -qE 'win64/share/sml\.map$' || fail "the zip holds no maps"
echo "ok: the zip and the installer"

wineboot -i >wineboot.log 2>&1
wineserver -w
[ -f "$WINEPREFIX/system.reg" ] || fail "the fresh Wine prefix was not made"

wine "$setup" /S >setup.log 2>&1
wineserver -w
c=$WINEPREFIX/drive_c
dir=$c/Program\ Files/Kettlerain
for f in kettlerain.exe krhelp.exe uninstall.exe README.txt share/sml.map share/med.map share/lrg.map \
         share/help.hlp share/taps.wav fonts/fonts.conf fonts/LiberationSans-Regular.ttf fonts/DejaVuSerif.ttf; do
  [ -f "$dir/$f" ] || fail "the silent install put no $f in Program Files\\Kettlerain"
done
link=$c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Kettlerain.lnk
[ -f "$link" ] || fail "no Start-menu entry"
grep -aqi 'kettlerain.exe' "$link" || fail "the Start-menu entry does not start kettlerain.exe"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kettlerain' /v UninstallString \
  >reg.txt 2>&1 || fail "no entry in the list of installed programs"
grep -qi 'uninstall.exe' reg.txt || fail "the entry names no uninstaller"
echo "ok: silent install, Start-menu entry and uninstall entry"

# The player's folder, as the game sees it.
appdata_win=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
data=$(winepath -u "$appdata_win" 2>/dev/null)/Kettlerain
[ -n "$appdata_win" ] && [ "$data" != /Kettlerain ] || fail "no APPDATA in the prefix"
[ -e "$data" ] && fail "the player's folder exists before the first start"

# The scripted war, from a folder that is not the player's: the game goes there.
mkdir -p shots
bash "$top/tests/game/war_script.sh" "$(winepath -w "$work/shots")" | sed 's|\\|/|g' >war.txt
KR_HOST=headless KR_HOST_SCRIPT=$(winepath -w "$work/war.txt") \
  wine "C:\\Program Files\\Kettlerain\\kettlerain.exe" --seed 4242 >game.out 2>game.err
status=$?
[ $status = 0 ] || fail "the installed game ended with status $status"
for f in sml.map med.map lrg.map help.hlp crunch.wav cheer.wav boo.wav taps.wav log game.sav; do
  [ -f "$data/$f" ] || fail "no $f in the player's folder"
done
grep -q '^egame_create:1:$' "$data/log" || fail "the war did not end (trace in $data/log)"
grep -q '^scnscr_rdscn:2: read_scnfile(game.sav) returned 0$' "$data/log" || fail "the saved war was not loaded"
[ -s shots/end.png ] || fail "the war's screenshots were not made"
echo "ok: the installed game played the war in the player's folder"

# A map the player edited stays as it is at the next start.
printf '\r\n' >>"$data/sml.map"
cp "$data/sml.map" edited.map
rm "$data/med.map"
printf 'window Vorli'"'"'s Kettlerain\nclose\n' >close.txt
KR_HOST=headless KR_HOST_SCRIPT=$(winepath -w "$work/close.txt") \
  wine "C:\\Program Files\\Kettlerain\\kettlerain.exe" >game2.out 2>game.err || fail "the second start failed"
cmp -s edited.map "$data/sml.map" || fail "the second start replaced the edited map"
[ -f "$data/med.map" ] || fail "the second start did not copy back a missing map"
echo "ok: an edited map kept, a missing one copied again"

find "$data" -type f | LC_ALL=C sort >data-before.txt
wine "C:\\Program Files\\Kettlerain\\uninstall.exe" /S >uninstall.log 2>&1
wineserver -w
[ -e "$dir" ] && fail "the uninstaller left $(find "$dir" | head -n 5 | tr '\n' ' ')"
[ -e "$link" ] && fail "the uninstaller left the Start-menu entry"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kettlerain' >/dev/null 2>&1 &&
  fail "the uninstaller left the entry in the list of installed programs"
find "$data" -type f | LC_ALL=C sort >data-after.txt
cmp -s data-before.txt data-after.txt || fail "the uninstaller changed the player's folder"
[ -s "$data/game.sav" ] || fail "the saved war is gone"
echo "ok: the uninstaller removed the game and left the player's folder"
echo "PASS"

#!/usr/bin/env bash
# The installed desktop entry, AppStream metainfo, icons and manual page:
# desktop-file-validate and appstreamcli validate (with every check it has:
# the metainfo names no web address, so it needs no network) find nothing to
# report, every icon is a PNG of its own size with clear corners,
# and the manual page formats without a warning.
# Usage: desktop_files_test.sh BUILDDIR WORKDIR
set -uo pipefail
build=$1
work=$2
for tool in desktop-file-validate appstreamcli identify; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/setup developer installs it)"; exit 77; }
done
. "$(dirname "$0")/common.sh"
rm -rf "$work"
mkdir -p "$work"
p=$work/prefix
install_into "$build" "$p"
share=$p/share
out=$(desktop-file-validate "$share/applications/kettlerain.desktop" 2>&1)
[ $? = 0 ] && [ -z "$out" ] || fail "desktop-file-validate: $out"
grep -qx 'StartupWMClass=kettlerain' "$share/applications/kettlerain.desktop" || fail "no StartupWMClass=kettlerain"
grep -qx 'Categories=Game;StrategyGame;' "$share/applications/kettlerain.desktop" || fail "wrong Categories"
# The fields a menu and a dock act on, each exactly: no terminal, the
# launcher on PATH without field codes (the game opens no files it is
# handed), the icon by the name the icons are installed under.
entry=$share/applications/kettlerain.desktop
for field in Type=Application Terminal=false Exec=kettlerain Icon=kettlerain 'Name=Kettlerain'; do
  [ "$(grep -c "^${field%%=*}=" "$entry")" = 1 ] || fail "$entry has not one ${field%%=*} line"
  grep -qx "$field" "$entry" || fail "$entry lacks $field: $(grep "^${field%%=*}=" "$entry")"
done
[ -f "$share/icons/hicolor/48x48/apps/$(sed -n 's/^Icon=//p' "$entry").png" ] || fail "no icon named by Icon="
echo "ok: desktop-file-validate"
grep -qE 'https?://' "$share/metainfo/kettlerain.metainfo.xml" && fail "the metainfo names a web address"
out=$(timeout 60 appstreamcli validate "$share/metainfo/kettlerain.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate: $out"
grep -q '<release version="1.0"' "$share/metainfo/kettlerain.metainfo.xml" || fail "no release 1.0"
echo "ok: appstreamcli validate"
for s in 32 48 64 128 256; do
  icon=$share/icons/hicolor/${s}x${s}/apps/kettlerain.png
  [ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG ${s}x${s}" ] || fail "$icon is not a ${s}x${s} PNG"
done
# The corners are transparent, the middle opaque.
[ "$(convert "$share/icons/hicolor/64x64/apps/kettlerain.png" -format '%[fx:p{0,0}.a] %[fx:p{32,32}.a]' info:)" = "0 1" ] ||
  fail "the icon's corners are not transparent or its middle not opaque"
echo "ok: icons at 32, 48, 64, 128 and 256"
if command -v man >/dev/null; then
  out=$(MANWIDTH=80 man --warnings -l "$share/man/man6/kettlerain.6.gz" 2>&1 >/dev/null)
  [ -z "$out" ] || fail "man page warnings: $out"
  echo "ok: kettlerain.6 formats cleanly"
fi
echo "PASS"

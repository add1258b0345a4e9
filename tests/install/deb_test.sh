#!/usr/bin/env bash
# cpack -G DEB makes kettlerain_VERSION-1_ARCH.deb: its Depends line holds
# the shared libraries dpkg-shlibdeps found (FreeType, fontconfig, libpng,
# libjpeg, the C and C++ runtimes), SDL (opened at run time, so named
# explicitly) and the fonts; its program is
# stripped; unpacked (as dpkg -i would, without touching this machine) its
# launcher starts the game, which shows the scenario screen.
# Usage: deb_test.sh BUILDDIR WORKDIR
set -uo pipefail
build=$1
work=$2
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/setup developer installs it)"; exit 77; }
done
. "$(dirname "$0")/common.sh"
rm -rf "$work"
mkdir -p "$work/root" "$work/data"
(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.out" 2>&1 || { cat "$work/cpack.out"; fail "cpack"; }
deb=$(ls "$work"/out/kettlerain_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "no kettlerain_*.deb in $work/out"
echo "ok: $(basename "$deb"), $(stat -c %s "$deb") bytes"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libsdl2-2.0-0 libpixman-1-0 libfreetype6 libfontconfig1 libpng16-16 libjpeg62-turbo fonts-liberation2 fonts-dejavu-core; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends lacks $lib: $depends"
done
echo "ok: Depends: $depends"
# The toolkit's package: what a program built on it links and finds at run
# time, the fonts among them.
dev=$(ls "$work"/out/kettlerain-toolkit-dev_*.deb 2>/dev/null | head -n1)
[ -n "$dev" ] || fail "no kettlerain-toolkit-dev_*.deb in $work/out"
dev_depends=$(dpkg-deb -f "$dev" Depends)
for lib in libsdl2-2.0-0 libfreetype-dev libfontconfig-dev libpng-dev libpixman-1-dev libjpeg62-turbo-dev zlib1g-dev \
           fonts-liberation2 fonts-dejavu-core; do
  [[ ", $dev_depends," == *", $lib "* || ", $dev_depends," == *", $lib,"* ]] || fail "the toolkit's Depends lacks $lib: $dev_depends"
done
echo "ok: the toolkit's Depends: $dev_depends"
dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x"
for f in usr/games/kettlerain usr/libexec/kettlerain/kettlerain usr/libexec/kettlerain/krhelp \
         usr/share/kettlerain/sml.map usr/share/applications/kettlerain.desktop usr/share/man/man6/kettlerain.6.gz \
         usr/share/doc/kettlerain/copyright usr/share/doc/kettlerain/changelog.Debian.gz; do
  [ -e "$work/root/$f" ] || fail "the package has no /$f"
done
readelf -S "$work/root/usr/libexec/kettlerain/kettlerain" | grep -q '\.symtab' && fail "the packaged program is not stripped"
echo "ok: the package's files; the program is stripped"
# The -dev package's static libraries keep their symbols (programs link with
# them) and lose their debug sections.
dev=$(ls "$work"/out/kettlerain-toolkit-dev_*.deb 2>/dev/null | head -n1)
[ -n "$dev" ] || fail "no kettlerain-toolkit-dev_*.deb in $work/out"
dpkg-deb -x "$dev" "$work/dev" || fail "dpkg-deb -x $dev"
lib=$(find "$work/dev" -name libkrtk.a | head -n1)
[ -n "$lib" ] || fail "the -dev package has no libkrtk.a"
symbols=$(nm "$lib" 2>/dev/null)
grep -q ' T _Z7app_new' <<<"$symbols" || fail "libkrtk.a has lost its symbols"
sections=$(readelf -S "$lib")
grep -qE '\.debug_|\.comment' <<<"$sections" && fail "libkrtk.a keeps debug or .comment sections"
echo "ok: $(basename "$dev"): static libraries with symbols, without debug sections"
# Lintian, where it is installed, finds no error and no warning in either
# package, nor the hardening, stripping and multiarch notes Debian's own
# packages are free of.
if command -v lintian >/dev/null; then
  lintian -I --tag-display-limit 0 "$deb" "$dev" >"$work/lintian.out" 2>&1
  bad=$(grep -E '^[EW]: |hardening-no-|unstripped-|binary-has-unneeded-section|static-library-has-unneeded|pkg-config-unavailable' \
        "$work/lintian.out")
  [ -z "$bad" ] || fail "lintian: $bad"
  echo "ok: lintian finds nothing wrong in $(basename "$deb") and $(basename "$dev")"
else
  echo "note: lintian is not installed; the packages were not checked by it"
fi
printf "key n control\nclose\n" >"$work/script.txt"
XDG_DATA_HOME=$work/data KR_HOST=headless KR_HOST_SCRIPT=$work/script.txt SDL_AUDIODRIVER=dummy \
  timeout 60 "$work/root/usr/games/kettlerain" >"$work/game.out" 2>&1
status=$?
[ "$status" = 0 ] || { cat "$work/game.out"; fail "the packaged game ended with status $status"; }
grep -q '^scnscr_create:1:$' "$work/data/kettlerain/log" || fail "the packaged game shows no scenario screen"
echo "ok: the packaged game plays"
echo "PASS"

# shellcheck shell=bash
# Shared by the install tests: sourced after $work is set.

fail() {
  echo "FAIL: $*"
  exit 1
}

# install_into BUILDDIR PREFIX [cmake --install option...]: a fresh install.
install_into() {
  local build=$1 prefix=$2
  shift 2
  cmake --install "$build" --prefix "$prefix" "$@" >"$work/install.out" 2>&1 ||
    { cat "$work/install.out"; fail "cmake --install $*"; }
}

#!/usr/bin/env bash
# Runs a page test: installs the pinned playwright-core beside the tests
# when it is missing or the lock file changed, then runs node on the test.
#   run.sh TEST.mjs ARGS...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
stamp=$here/node_modules/.kettlerain-lock
if [ ! -f "$stamp" ] || ! cmp -s "$here/package-lock.json" "$stamp"; then
  command -v npm >/dev/null || { echo "FAIL: npm is missing (Debian package nodejs)"; exit 1; }
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$here/package-lock.json" "$stamp"
fi
exec node "$here/$1" "${@:2}"

#!/usr/bin/env bash
# Runs every test program of every architecture under Wine; non-zero on any failure.
set -euo pipefail
build=$1; shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
prefix=$build/wineprefix
"$root/scripts/wine-prefix.sh" "$prefix"
. "$root/scripts/wine-env.sh" "$prefix"

# Whatever this run starts is stopped on every way out, a failure or an interrupt among them.
started_x=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$started_x" ]; then "$root/scripts/xvfb.sh" stop "$started_x"; fi
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  started_x=$("$root/scripts/xvfb.sh" start); export DISPLAY=$started_x
fi
# One persistent server for the whole run: without it every test program pays about 3 s.
wineserver -p >/dev/null 2>&1 || true
# Start Wine's own services now, away from CTest's pipes (a service that inherits
# a test's output pipe keeps it open and the test never ends).
"$wine64" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
# The same for the desktop process that the first window of the run would start.
"$wine64" rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1 || true

status=0
for arch in "$@"; do
  echo "== tests: $arch"
  (cd "$build/$arch" && ctest --output-on-failure -j "$(nproc)" --timeout 300 ${QV_CTEST_ARGS:-}) || status=1
done
exit $status

#!/usr/bin/env bash
# Builds and starts the client against the stand-in servers: devserver with the demo seed on
# 127.0.0.1, the settings pointed at it, and lumbrel logging in as a seed user. On the current
# display it runs until lumbrel is closed; without one it runs on an Xvfb of its own, waits for
# the logged-in window, saves a screenshot and ends what it started.
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "$build" x86_64
build=$(cd "$build" && pwd)
bin=$build/x86_64/bin
# A prefix of the demo's own: its settings, log and remembered login never meet the tests'.
demo=$build/demo
prefix=$demo/wineprefix
"$root/scripts/wine-prefix.sh" "$prefix"
. "$root/scripts/wine-env.sh" "$prefix"

address=127.0.0.1
user=${QV_DEMO_USER:-kim} password=${QV_DEMO_PASSWORD:-kim1234} domain=demo
shot=${QV_DEMO_SHOT:-$demo/lumbrel-demo.png}
rm -rf "$demo/data"
mkdir -p "$demo"

started_x="" server="" client=""
cleanup() {
  if [ -n "$client" ]; then kill "$client" 2>/dev/null || true; fi
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  if [ -n "$started_x" ]; then "$root/scripts/xvfb.sh" stop "$started_x"; fi
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  started_x=$("$root/scripts/xvfb.sh" start); export DISPLAY=$started_x
fi

"$wine64" reg add 'HKLM\SOFTWARE\NorVane\Lumbrel' /v install.UpdateServer /d "$address" /f >/dev/null 2>&1
"$wine64" reg add 'HKLM\SOFTWARE\NorVane\Lumbrel' /v install.WebHost /d "$address" /f >/dev/null 2>&1
"$wine64" reg add 'HKCU\SOFTWARE\NorVane\Lumbrel' /v system.Server /d "$address" /f >/dev/null 2>&1

"$wine64" "$bin/devserver.exe" --address "$address" --data "$(winepath -w "$demo/data" 2>/dev/null)" \
  >"$demo/devserver.log" 2>&1 </dev/null &
server=$!
for _ in $(seq 1 100); do
  grep -q "serving on" "$demo/devserver.log" 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || { cat "$demo/devserver.log" >&2; echo "demo: devserver did not start" >&2; exit 1; }
  sleep 0.1
done
echo "demo: devserver serves the demo domain on $address (its output: $demo/devserver.log)"

(cd "$bin" && exec "$wine64" lumbrel.exe "/h$domain" "/u$user" "/p$password" </dev/null >"$demo/lumbrel.log" 2>&1) &
client=$!
echo "demo: lumbrel logs in to the domain \"$domain\" as \"$user\""

if [ -z "$started_x" ]; then
  wait "$client" || true
  client=""
  exit 0
fi

# Logged in, the main window takes the explorer's layout (850 pixels wide).
window=""
for _ in $(seq 1 120); do
  window=$(xwininfo -root -tree 2>/dev/null | awk '/"Lumbrel": \("[^"]*" "[^"]*"\)  850x/ { print $1; exit }')
  [ -n "$window" ] && break
  kill -0 "$client" 2>/dev/null || break
  sleep 0.5
done
sleep 2
mkdir -p "$(dirname "$shot")"
import -window root "$shot"
log="$prefix/drive_c/users/$(whoami)/AppData/Roaming/lumbrel/$(date +%F).log"
answer=$(grep -a "\[R\] .*/login\.[a-z]*?status=" "$log" 2>/dev/null | tail -1 | sed 's/.*status=\([a-z]*\).*/\1/')
if [ -n "$window" ]; then
  echo "demo: logged in (the server answered \"${answer:-?}\"); screenshot of the main window: $shot"
else
  echo "demo: no logged-in window appeared (the server answered \"${answer:-nothing}\"); screenshot of the screen: $shot" >&2
fi

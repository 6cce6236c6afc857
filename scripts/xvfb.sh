#!/usr/bin/env bash
# start: starts an Xvfb of its own and prints its display; stop DISPLAY: stops one started here.
set -euo pipefail
case "${1:-start}" in
start)
  for n in $(seq 90 250); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    echo $! > "/tmp/.qv-xvfb-$n.pid"
    for _ in $(seq 1 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && { echo ":$n"; exit 0; }
      kill -0 "$(cat /tmp/.qv-xvfb-$n.pid)" 2>/dev/null || break  # lost the race for this display
      sleep 0.05
    done
  done
  echo "xvfb: no display could be started" >&2; exit 1 ;;
stop)
  n=${2#:}
  if [ -f "/tmp/.qv-xvfb-$n.pid" ]; then kill "$(cat /tmp/.qv-xvfb-$n.pid)" 2>/dev/null || true; rm -f "/tmp/.qv-xvfb-$n.pid"; fi ;;
esac

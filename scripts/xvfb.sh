#!/usr/bin/env bash
# start: prints a display with an X server on it (starting Xvfb when needed); stop DISPLAY: stops one we started.
set -euo pipefail
case "${1:-start}" in
start)
  for n in $(seq 90 140); do
    if [ -e "/tmp/.X11-unix/X$n" ] && [ -f "/tmp/.qv-xvfb-$n.pid" ] && kill -0 "$(cat /tmp/.qv-xvfb-$n.pid)" 2>/dev/null; then
      echo ":$n"; exit 0
    fi
  done
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    echo $! > "/tmp/.qv-xvfb-$n.pid"
    for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$n" ] && { echo ":$n"; exit 0; }; sleep 0.05; done
  done
  echo "xvfb: no display could be started" >&2; exit 1 ;;
stop)
  n=${2#:}
  if [ -f "/tmp/.qv-xvfb-$n.pid" ]; then kill "$(cat /tmp/.qv-xvfb-$n.pid)" 2>/dev/null || true; rm -f "/tmp/.qv-xvfb-$n.pid"; fi ;;
esac

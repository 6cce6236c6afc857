#!/usr/bin/env bash
# Builds and starts the client against the stand-in servers.
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "$build" x86_64
echo "demo: the lumbrel program is not built yet; the libraries and tests are in $build/x86_64"

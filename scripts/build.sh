#!/usr/bin/env bash
# Configures and builds every architecture given: build/<arch>, with one Wine prefix in build/.
set -euo pipefail
build=$1; shift
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build"
build=$(cd "$build" && pwd)
for arch in "$@"; do
  dir=$build/$arch
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$arch.cmake" -DQV_WINEPREFIX="$build/wineprefix" >/dev/null
  fi
  cmake --build "$dir" -j "$(nproc)"
done

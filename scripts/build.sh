#!/usr/bin/env bash
# Configures and builds every architecture given: build/<arch>, with one Wine prefix in build/.
# A build folder is configured again whenever the options it was configured with change.
set -euo pipefail
build=$1; shift
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build"
build=$(cd "$build" && pwd)
for arch in "$@"; do
  dir=$build/$arch
  options=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$arch.cmake"
           -DQV_WINEPREFIX="$build/wineprefix")
  stamp=$dir/.qv-options
  if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "${options[*]}" ]; then
    cmake -S "$root" -B "$dir" "${options[@]}" >/dev/null
    printf '%s' "${options[*]}" > "$stamp"
  fi
  cmake --build "$dir" -j "$(nproc)"
done

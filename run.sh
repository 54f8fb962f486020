#!/usr/bin/env bash
# Runs the converter with the given arguments, building what is missing first:
#   ./run.sh aol 1 15 1996 data/aol_prices.txt
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scripts/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}"
build=$here/build/release
if [ ! -f "$build/CMakeCache.txt" ] ||
   [ -n "$(find "$here" -name CMakeLists.txt -newer "$build/CMakeCache.txt" -not -path '*/build/*' -print -quit)" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
if ! log=$(cmake --build "$build" -j "$(nproc)" --target prcmil 2>&1); then
  printf '%s\n' "$log" >&2
  exit 1
fi
exec "$build/prcmil" "$@"

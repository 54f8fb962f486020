#!/usr/bin/env bash
# Builds the installer's distribution folder (build/release/dist) and starts the installer
# from it, as a user would start it from a floppy:
#   ./install.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scripts/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}"
build=$here/build/release
if [ ! -f "$build/CMakeCache.txt" ] ||
   [ -n "$(find "$here" -name CMakeLists.txt -newer "$build/CMakeCache.txt" -not -path '*/build/*' -print -quit)" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
if ! log=$(cmake --build "$build" -j "$(nproc)" --target installer 2>&1); then
  printf '%s\n' "$log" >&2
  exit 1
fi
exec "$build/dist/install" "$@"

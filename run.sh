#!/usr/bin/env bash
# Runs the converter with the given arguments, building what is missing first:
#   ./run.sh aol 1 15 1996 data/aol_prices.txt
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scripts/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}"
build_release_target prcmil
exec "$here/build/release/prcmil" "$@"

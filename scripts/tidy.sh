#!/usr/bin/env bash
# Runs clang-tidy with the project's checks (.clang-tidy) on the engine and the kernel, from
# the compile database of BUILD (default build/release), one process per CPU; fails on any
# finding.
#   scripts/tidy.sh [BUILD]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
cd "$here"
git ls-files 'converter/engine/*.cpp' 'platform/kernel/*.cpp' |
  xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet

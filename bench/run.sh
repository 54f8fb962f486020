#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them. Arguments go to the engine benchmark:
# the megabytes of each generated price file (200) and the folder to put them in.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target engine_bench >/dev/null
build/release/bench/engine_bench "$@"

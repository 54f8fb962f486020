#!/usr/bin/env bash
# The engine's own benchmark: conversions inside one process, for work on the engine. Its
# figures leave out the process; bench/conversion.sh is the benchmark of whole processes.
# Arguments: the megabytes of each generated price file (200) and the folder to put them in.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target engine_bench >/dev/null
build/release/bench/engine_bench "$@"

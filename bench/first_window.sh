#!/usr/bin/env bash
# Whole-process time from starting `prcmil` (no arguments) to its main window being on an X
# server (Xvfb), found by its title, over several runs; and, in the same script, the time of
# a successful command-line conversion, which never starts Qt. Usage: bench/first_window.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target prcmil >/dev/null
export PRCMIL=$PWD/build/release/prcmil RUNS=$runs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work WIN16_WINDOWS_DIR=$work/windows QT_ENABLE_HIGHDPI_SCALING=0
printf 'Issue\r\nIBM 100.25\r\n' >"$work/prices.txt"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  total=0
  for _ in $(seq "$RUNS"); do
    start=$(date +%s%N)
    "$PRCMIL" & pid=$!
    until xdotool search --onlyvisible --name "^Pricemill 1\.6$" >/dev/null 2>&1; do sleep 0.01; done
    end=$(date +%s%N)
    total=$((total + end - start))
    kill $pid; wait $pid 2>/dev/null || true
  done
  echo "first window: $((total / RUNS / 1000000)) ms a run"
  start=$(date +%s%N)
  for _ in $(seq "$RUNS"); do "$PRCMIL" DOW 1 15 1996 "$HOME/prices.txt"; done
  end=$(date +%s%N)
  echo "command-line conversion with the display there: $(((end - start) / RUNS / 1000000)) ms a run"
'

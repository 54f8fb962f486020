#!/usr/bin/env bash
# Whole-process time of an unattended conversion, `prcmil DOW 1 15 1996 <file>` on a 20-line
# price file, against `cp` of the same file, both run the same number of times in this one
# script. Usage: bench/startup.sh [runs] (200 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-200}
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target prcmil >/dev/null
prcmil=$PWD/build/release/prcmil

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  printf 'Dow Jones News/Retrieval\r\nIssue        Last     Change\r\n'
  for i in $(seq 1 18); do printf 'SYM%-8d %d.%02d +0.25\r\n' "$i" $((10 + i)) $((i * 3 % 100)); done
} >"$work/prices.txt"
export HOME=$work WIN16_WINDOWS_DIR=${BENCH_WINDOWS_DIR:-$work/windows}
unset DISPLAY WAYLAND_DISPLAY

time_runs() {  # time_runs COMMAND...: milliseconds for $runs runs
  local start end
  start=$(date +%s%N)
  for _ in $(seq "$runs"); do "$@" >/dev/null; done
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
"$prcmil" DOW 1 15 1996 "$work/prices.txt"  # warm the caches
cp_ms=$(time_runs cp "$work/prices.txt" "$work/copy.txt")
prcmil_ms=$(time_runs "$prcmil" DOW 1 15 1996 "$work/prices.txt")
awk -v runs="$runs" -v c="$cp_ms" -v p="$prcmil_ms" 'BEGIN {
  printf "cp      %6.2f ms a run\nprcmil  %6.2f ms a run\nratio   %6.2f\n", c / runs, p / runs, p / c }'

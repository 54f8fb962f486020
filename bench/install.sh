#!/usr/bin/env bash
# Times one installation attempt of the real installer on the real distribution folder under
# Xvfb (Enter in the destination dialog to the completion message), several runs, beside cp
# of the same three files as whole processes in the same run; prints the medians, the gauge's
# redraws and the time of one.
#   bench/install.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
runs=${1:-7}
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target installer install_bench >/dev/null
dist=$PWD/build/release/dist
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

: >"$work/attempts"
for _ in $(seq "$runs"); do
  rm -rf "$work/home" && mkdir -p "$work/home"
  xvfb-run -a -s "-screen 0 1024x768x24" env -u QT_QPA_PLATFORM QT_ENABLE_HIGHDPI_SCALING=0 \
    build/release/bench/install_bench "$dist" "$work/home" 2>/dev/null >>"$work/attempts"
done
: >"$work/cp"
for _ in $(seq "$runs"); do
  rm -rf "$work/copy" && mkdir -p "$work/copy"
  start=$(date +%s%N)
  cp "$dist/readme.txt" "$dist/prcmil.hlp" "$dist/prcmil.exe" "$work/copy/"
  echo $(( ($(date +%s%N) - start) / 1000 )) >>"$work/cp"
done
attempt=$(awk '{print $2}' "$work/attempts" | median)
box=$(awk '{print $4}' "$work/attempts" | median)
redraws=$(awk '{print $6}' "$work/attempts" | median)
redraw=$(awk '{print $8}' "$work/attempts" | median)
cp_ms=$(median <"$work/cp" | awk '{printf "%.2f", $1 / 1000}')
size=$(cat "$dist/readme.txt" "$dist/prcmil.hlp" "$dist/prcmil.exe" | wc -c)
echo "files: $size bytes; $runs runs, medians"
echo "attempt, Enter to the completion message: $attempt ms (of which the message box alone: $box ms)"
echo "attempt without the box: $(awk -v a="$attempt" -v b="$box" 'BEGIN {printf "%.2f", a - b}') ms"
echo "cp of the same three files: $cp_ms ms"
echo "gauge: $redraws redraws, $redraw ms each"

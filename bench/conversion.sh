#!/usr/bin/env bash
# Whole processes, paired in one run on the same files: for each format a price file of about
# MEGABYTES (200) MB, timed as `wc -l FILE`, `cat FILE > /dev/null`, the converter's
# command-line conversion `prcmil FORMAT 1 15 96 FILE`, and `cat CSV > EXISTING` (merely
# writing its CSV over an existing file); medians of RUNS (5) runs and the ratios; then each
# other output form (--to=gnucash, ledger, beancount) against the CSV on the same file. Then the
# conversion on 1, 2, 4 and all the CPUs the process may use (taskset), and the 20-line
# conversion against `cp` of the file. Files lie in FOLDER (default /dev/shm, a tmpfs).
#   bench/conversion.sh [MEGABYTES] [RUNS] [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-200} runs=${2:-5} base=${3:-/dev/shm}
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target prcmil engine_bench >/dev/null
prcmil=$PWD/build/release/prcmil
work=$(mktemp -d "$base/pricemill-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work WIN16_WINDOWS_DIR=$work/windows
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
BENCH_GENERATE_ONLY=1 build/release/bench/engine_bench "$megabytes" "$work" >/dev/null
fs=$(stat -f -c %T "$work")

ms() {  # ms COMMAND...: the median milliseconds of $runs runs of the command as a process
  local t=()
  for _ in $(seq "$runs"); do
    local start=$(date +%s%N)
    "$@" >/dev/null
    t+=($(( ($(date +%s%N) - start) / 1000 )))
  done
  printf '%s\n' "${t[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.2f", a[int((NR+1)/2)] / 1000}'
}
write_csv() { cat "$1" >"$2"; }
rate() { awk -v mb="$1" -v ms="$2" 'BEGIN {printf "%.0f", mb / (ms / 1000)}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

echo "files on $fs ($work), $runs runs each, medians; MB/s"
printf '%-15s %6s %9s %9s %9s %9s %13s %11s\n' format MB "wc -l" "cat" prcmil "cat CSV" "vs cat CSV" "vs wc -l"
for f in aol:AOL cis:CIS dow:DOW; do
  file=$work/${f%%:*}.txt csv=$work/${f%%:*}.csv word=${f##*:}
  "$prcmil" "$word" 1 15 96 "$file"  # the caches, and the CSV to copy
  cp "$csv" "$work/existing.csv"
  mb=$(awk -v b="$(stat -c %s "$file")" 'BEGIN {printf "%.0f", b / 1048576}')
  csv_mb=$(awk -v b="$(stat -c %s "$csv")" 'BEGIN {printf "%.1f", b / 1048576}')
  wc_ms=$(ms wc -l "$file")
  cat_ms=$(ms cat "$file")
  prcmil_ms=$(ms "$prcmil" "$word" 1 15 96 "$file")
  write_ms=$(ms write_csv "$csv" "$work/existing.csv")
  printf '%-15s %6s %9s %9s %9s %9s %13s %11s\n' "$word" "$mb" "$(rate "$mb" "$wc_ms")" "$(rate "$mb" "$cat_ms")" \
    "$(rate "$mb" "$prcmil_ms")" "$(rate "$mb" "$write_ms")" "$(ratio "$write_ms" "$prcmil_ms")" "$(ratio "$wc_ms" "$prcmil_ms")"
done

echo
echo "the other output forms against the CSV, on the same file, paired in one run: milliseconds"
printf '%-15s %9s %9s %9s %9s %9s %9s %9s\n' format csv gnucash ratio ledger ratio beancount ratio
for f in aol:AOL cis:CIS dow:DOW; do
  file=$work/${f%%:*}.txt word=${f##*:}
  csv_ms=$(ms "$prcmil" "$word" 1 15 96 "$file")
  row=("$word" "$csv_ms")
  for form in gnucash ledger beancount; do
    form_ms=$(ms "$prcmil" --to=$form --output="$work/out.$form" "$word" 1 15 96 "$file")
    row+=("$form_ms" "$(ratio "$form_ms" "$csv_ms")")
  done
  printf '%-15s %9s %9s %9s %9s %9s %9s %9s\n' "${row[@]}"
done

echo
echo "Dow Jones on fewer CPUs (taskset), MB/s"
cpus=$(nproc)
for n in 1 2 4 "$cpus"; do
  [ "$n" -le "$cpus" ] || continue
  t=$(ms taskset -c "0-$((n - 1))" "$prcmil" DOW 1 15 96 "$work/dow.txt")
  printf '%3s CPUs %9s\n' "$n" "$(rate "$(awk -v b="$(stat -c %s "$work/dow.txt")" 'BEGIN {print b / 1048576}')" "$t")"
done

echo
{
  printf 'Dow Jones News/Retrieval\r\nIssue        Last     Change\r\n'
  for i in $(seq 1 18); do printf 'SYM%-8d %d.%02d +0.25\r\n' "$i" $((10 + i)) $((i * 3 % 100)); done
} >"$work/small.txt"
runs=$((runs * 40))
cp_ms=$(ms cp "$work/small.txt" "$work/copy.txt")
small_ms=$(ms "$prcmil" DOW 1 15 96 "$work/small.txt")
echo "20-line file, $runs runs: cp $cp_ms ms, prcmil $small_ms ms, ratio $(ratio "$small_ms" "$cp_ms")"

#!/usr/bin/env bash
# Whole processes, paired in one run on the same files: for each format, with short, mixed
# and long lines (about 45, 60 and 88 characters), a price file of about MEGABYTES (200) MB,
# timed as `wc -l FILE`, `cat FILE > /dev/null`, the converter's command-line conversion
# `prcmil FORMAT 1 15 96 FILE`, and `cat CSV > EXISTING` (merely writing its CSV over an
# existing file; on a disk, not tmpfs, followed by `sync EXISTING`, as the converter makes
# its CSV durable); medians of RUNS (5) runs and the ratios. Then each other output form
# (--to=gnucash, ledger, beancount) against the CSV on the same file; standard output into a
# pipe against the file; each format's conversion on 1, 2, 4 and all the CPUs the process may
# use (taskset); the one-CPU conversion of Dow Jones against a hand-tuned one-thread converter
# with scanners of its own that writes the same CSV, on short and long lines; the CSV written
# by one stream and by several threads (bench/parallel_fill.cpp) against `cat`; and the
# 20-line conversion against `cp` of the file. Files lie in FOLDER (default /dev/shm, a tmpfs).
#   bench/conversion.sh [MEGABYTES] [RUNS] [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-200} runs=${2:-5} base=${3:-/dev/shm}
source bench/lib.sh
bench_setup "$base" prcmil engine_bench dowjones_standalone parallel_fill
prcmil=$PWD/build/release/prcmil
BENCH_GENERATE_ONLY=1 build/release/bench/engine_bench "$megabytes" "$work" >/dev/null
fs=$(stat -f -c %T "$work")

# The yardstick: the CSV written over an existing file; on a disk also made durable, as the
# converter makes its CSV (on tmpfs there is nothing to make durable).
if [ "$fs" = tmpfs ]; then
  write_csv() { cat "$1" >"$2"; }
else
  write_csv() { cat "$1" >"$2" && sync "$2"; }
fi
rate() { awk -v mb="$1" -v ms="$2" 'BEGIN {printf "%.0f", mb / (ms / 1000)}'; }

echo "files on $fs ($work), $runs runs each, medians; MB/s of the price file; the last two"
echo "columns are medians of paired runs' ratios of times (above 1: prcmil is faster)"
printf '%-11s %6s %6s %9s %9s %9s %9s %13s %11s\n' format lines CSV/MB "wc -l" "cat" prcmil "cat CSV" "vs cat CSV" \
  "vs wc -l"
for f in aol:AOL cis:CIS dow:DOW; do
  for lines in short mixed long; do
    suffix=_$lines word=${f##*:}
    [ "$lines" = short ] && suffix=
    file=$work/${f%%:*}$suffix.txt csv=$work/${f%%:*}$suffix.csv
    "$prcmil" "$word" 1 15 96 "$file"  # the caches, and the CSV to copy
    cp "$csv" "$work/existing.csv"
    mb=$(awk -v b="$(stat -c %s "$file")" 'BEGIN {printf "%.0f", b / 1048576}')
    csv_share=$(awk -v c="$(stat -c %s "$csv")" -v b="$(stat -c %s "$file")" 'BEGIN {printf "%.2f", c / b}')
    convert='"$prcmil" "$word" 1 15 96 "$file"'
    read -r wc_ms prcmil_ms wc_ratio < <(pair 'wc -l "$file"' "$convert")
    read -r write_ms _ write_ratio < <(pair 'write_csv "$csv" "$work/existing.csv"' "$convert")
    cat_ms=$(ms cat "$file")
    printf '%-11s %6s %6s %9s %9s %9s %9s %13s %11s\n' "$word" "$lines" "$csv_share" "$(rate "$mb" "$wc_ms")" \
      "$(rate "$mb" "$cat_ms")" "$(rate "$mb" "$prcmil_ms")" "$(rate "$mb" "$write_ms")" "$write_ratio" "$wc_ratio"
    [ "$lines" = short ] || [ "${f%%:*}$suffix" = dow_long ] || rm -f "$file" "$csv"
  done
done

echo
echo "the other output forms against the CSV, on the same file, paired: milliseconds and ratios"
printf '%-15s %9s %9s %9s %9s %9s %9s %9s\n' format csv gnucash ratio ledger ratio beancount ratio
for f in aol:AOL cis:CIS dow:DOW; do
  file=$work/${f%%:*}.txt word=${f##*:}
  row=("$word")
  for form in gnucash ledger beancount; do
    read -r form_ms csv_ms form_ratio < <(pair '"$prcmil" --to=$form --output="$work/out.$form" "$word" 1 15 96 "$file"' \
      '"$prcmil" "$word" 1 15 96 "$file"')
    [ ${#row[@]} = 1 ] && row+=("$csv_ms")
    row+=("$form_ms" "$form_ratio")
  done
  printf '%-15s %9s %9s %9s %9s %9s %9s %9s\n' "${row[@]}"
done

echo
echo "standard output into a pipe read by cat > /dev/null against the CSV file, paired: milliseconds"
echo "and the ratio (below 1.15: the pipe costs little)"
for f in aol:AOL cis:CIS dow:DOW; do
  file=$work/${f%%:*}.txt word=${f##*:}
  read -r pipe_ms file_ms pipe_ratio < <(pair '"$prcmil" --output=- "$word" 1 15 96 "$file" | cat >/dev/null' \
    '"$prcmil" "$word" 1 15 96 "$file"')
  printf '%-15s pipe %9s ms  file %9s ms  ratio %s\n' "$word" "$pipe_ms" "$file_ms" "$pipe_ratio"
done

echo
echo "each format (short lines) on fewer CPUs (taskset), MB/s"
cpus=$(nproc)
printf '%-6s' CPUs
for f in AOL CIS DOW; do printf ' %9s' "$f"; done
echo
for n in 1 2 4 "$cpus"; do
  [ "$n" -le "$cpus" ] || continue
  printf '%-6s' "$n"
  for f in aol:AOL cis:CIS dow:DOW; do
    file=$work/${f%%:*}.txt
    t=$(ms taskset -c "0-$((n - 1))" "$prcmil" "${f##*:}" 1 15 96 "$file")
    printf ' %9s' "$(rate "$(awk -v b="$(stat -c %s "$file")" 'BEGIN {print b / 1048576}')" "$t")"
  done
  echo
done

echo
echo "Dow Jones on one CPU against a hand-tuned one-thread converter with scanners of its own"
echo "(bench/dowjones_standalone.cpp): milliseconds and the ratio (above 1: the yardstick is faster)"
standalone=$PWD/build/release/bench/dowjones_standalone
for name in dow dow_long; do
  "$standalone" 1/15/96 "$work/$name.txt" "$work/standalone.csv"
  "$prcmil" DOW 1 15 96 "$work/$name.txt"
  cmp -s "$work/$name.csv" "$work/standalone.csv" || { echo "the yardstick wrote another CSV" >&2; exit 1; }
  read -r t own_t own_ratio < <(pair 'taskset -c 0 "$prcmil" DOW 1 15 96 "$work/$name.txt"' \
    'taskset -c 0 "$standalone" 1/15/96 "$work/$name.txt" "$work/standalone.csv"')
  printf '%-9s prcmil %9s ms  yardstick %9s ms  ratio %s\n' "$name" "$t" "$own_t" "$own_ratio"
done
rm -f "$work/dow_long.txt" "$work/dow_long.csv"

echo
echo "what one write() stream gives up: the Dow Jones CSV written by bench/parallel_fill.cpp in 2 MB"
echo "pieces, against cat CSV > EXISTING, paired (below 1: faster than cat)"
fill=$PWD/build/release/bench/parallel_fill
for mode in "write 1" "pwrite 8" "mmap 8" "populate 8" "release 8" "ahead 4"; do
  read -r fill_ms write_ms fill_ratio < <(pair '"$fill" $mode "$work/dow.csv" "$work/fill.csv"' \
    'write_csv "$work/dow.csv" "$work/existing.csv"')
  printf '%-11s %9s ms  cat CSV %9s ms  ratio %s\n' "$mode" "$fill_ms" "$write_ms" "$fill_ratio"
done

echo
{
  printf 'Dow Jones News/Retrieval\r\nIssue        Last     Change\r\n'
  for i in $(seq 1 18); do printf 'SYM%-8d %d.%02d +0.25\r\n' "$i" $((10 + i)) $((i * 3 % 100)); done
} >"$work/small.txt"
runs=$((runs * 40))
read -r small_ms cp_ms small_ratio < <(pair '"$prcmil" DOW 1 15 96 "$work/small.txt"' 'cp "$work/small.txt" "$work/copy.txt"')
echo "20-line file, $runs runs: cp $cp_ms ms, prcmil $small_ms ms, ratio $small_ratio"

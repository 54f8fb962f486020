#!/usr/bin/env bash
# Adding prices into a journal against writing them to a new file, as whole processes in one
# run: a Dow Jones price file of about MEGABYTES (200) MB converted `--to=ledger
# --into=JOURNAL`, where the journal already holds the day's prices of half of the file's
# securities (so that about half of the records are added, after the journal's own bytes),
# paired with the same conversion `--to=ledger --output=NEW` to a file that is not there;
# RUNS (5) pairs, each into a fresh copy of the journal, medians and the median of the
# pairs' ratios. Files lie in FOLDER (default /dev/shm, a tmpfs).
#   bench/into.sh [MEGABYTES] [RUNS] [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-200} runs=${2:-5} base=${3:-/dev/shm}
source bench/lib.sh
bench_setup "$base" prcmil engine_bench
prcmil=$PWD/build/release/prcmil
BENCH_GENERATE_ONLY=1 build/release/bench/engine_bench "$megabytes" "$work" >/dev/null
file=$work/dow.txt
"$prcmil" --to=ledger --output="$work/all.ledger" DOW 1 15 1996 "$file"
# Half of the securities, by name, with their prices of the day: the journal's own.
awk '{ print $3 }' "$work/all.ledger" | sort -u >"$work/names"
head -n $(($(wc -l <"$work/names") / 2)) "$work/names" >"$work/held"
awk 'NR == FNR { held[$1]; next } ($3 in held)' "$work/held" "$work/all.ledger" >"$work/journal.ledger"

read -r into_ms output_ms ratio < <(pair \
  '"$prcmil" --to=ledger --into="$work/book.ledger" DOW 1 15 1996 "$file" 2>/dev/null' \
  '"$prcmil" --to=ledger --output="$work/new.ledger" DOW 1 15 1996 "$file"' \
  'cp "$work/journal.ledger" "$work/book.ledger"; rm -f "$work/new.ledger"')
printf 'price file %s MB; journal %s MB holding %s of %s securities; %s runs, medians\n' \
  "$(($(stat -c %s "$file") >> 20))" "$(($(stat -c %s "$work/journal.ledger") >> 20))" \
  "$(wc -l <"$work/held")" "$(wc -l <"$work/names")" "$runs"
printf '%-28s %10.0f ms\n' "--into the journal" "$into_ms" "--output to a new file" "$output_ms"
printf '%-28s %10s\n' "ratio (median of pairs)" "$ratio"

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
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target prcmil engine_bench >/dev/null
prcmil=$PWD/build/release/prcmil
work=$(mktemp -d "$base/pricemill-into-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work WIN16_WINDOWS_DIR=$work/windows
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
BENCH_GENERATE_ONLY=1 build/release/bench/engine_bench "$megabytes" "$work" >/dev/null
file=$work/dow.txt
"$prcmil" --to=ledger --output="$work/all.ledger" DOW 1 15 1996 "$file"
# Half of the securities, by name, with their prices of the day: the journal's own.
awk '{ print $3 }' "$work/all.ledger" | sort -u >"$work/names"
head -n $(($(wc -l <"$work/names") / 2)) "$work/names" >"$work/held"
awk 'NR == FNR { held[$1]; next } ($3 in held)' "$work/held" "$work/all.ledger" >"$work/journal.ledger"

elapsed() {  # elapsed COMMAND...: the microseconds of one run
  local start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  echo $((($(date +%s%N) - start) / 1000))
}
median() { sort -g | awk '{a[NR]=$1} END {printf "%.2f", a[int((NR+1)/2)]}'; }
into=() output=() ratio=()
for _ in $(seq "$runs"); do
  cp "$work/journal.ledger" "$work/book.ledger"
  rm -f "$work/new.ledger"
  a=$(elapsed "$prcmil" --to=ledger --into="$work/book.ledger" DOW 1 15 1996 "$file")
  b=$(elapsed "$prcmil" --to=ledger --output="$work/new.ledger" DOW 1 15 1996 "$file")
  into+=("$a") output+=("$b") ratio+=("$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.4f", a / b}')")
done
printf 'price file %s MB; journal %s MB holding %s of %s securities; %s runs, medians\n' \
  "$(($(stat -c %s "$file") >> 20))" "$(($(stat -c %s "$work/journal.ledger") >> 20))" \
  "$(wc -l <"$work/held")" "$(wc -l <"$work/names")" "$runs"
printf '%-28s %10s ms\n' "--into the journal" "$(printf '%s\n' "${into[@]}" | median | awk '{printf "%.0f", $1 / 1000}')"
printf '%-28s %10s ms\n' "--output to a new file" "$(printf '%s\n' "${output[@]}" | median | awk '{printf "%.0f", $1 / 1000}')"
printf '%-28s %10s\n' "ratio (median of pairs)" "$(printf '%s\n' "${ratio[@]}" | median)"

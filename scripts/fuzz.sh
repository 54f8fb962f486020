#!/usr/bin/env bash
# Runs every fuzz target for SECONDS seconds (the first argument, 30 by default) under
# AddressSanitizer and UndefinedBehaviorSanitizer, seeded with the test fixtures, and prints
# the executions each reached. With RUNS (the second argument) a target also stops once it
# has run that many inputs, so that every target can be given the same number of inputs. libFuzzer is used when Debian's clang and its runtime are
# installed (they are installed here when missing); otherwise the replay-and-mutate driver.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
seconds=${1:-30}
runs_wanted=${2:-}
targets=(aol_line compuserve_line dowjones_line parse_date decimal price_format command_line ini_text help_topic line_blocks output_forms file_kinds manifest
  progman_commands menu_entries stated_date journal symbol_map gnucash_book)
# The largest input each target is given: a price file of a few blocks is enough to cut
# lines in every way; the rest take a line or a short file.
declare -A max_len=([line_blocks]=1024)
declare -A seeds=(
  [aol_line]=tests/engine/fixtures/aol [compuserve_line]=tests/engine/fixtures/compuserve
  [dowjones_line]=tests/engine/fixtures/dowjones [parse_date]=fuzz/seeds/parse_date
  [decimal]=fuzz/seeds/decimal [price_format]=fuzz/seeds/price_format
  [command_line]=fuzz/seeds/command_line [ini_text]=fuzz/seeds/ini_text
  [help_topic]=fuzz/seeds/help_topic [line_blocks]=fuzz/seeds/line_blocks
  [output_forms]=fuzz/seeds/output_forms [file_kinds]=fuzz/seeds/file_kinds [manifest]=fuzz/seeds/manifest
  [progman_commands]=fuzz/seeds/progman_commands [menu_entries]=fuzz/seeds/menu_entries
  [stated_date]=fuzz/seeds/stated_date [journal]=fuzz/seeds/journal [symbol_map]=fuzz/seeds/symbol_map
  [gnucash_book]=fuzz/seeds/gnucash_book)

ensure_packages clang libclang-rt-14-dev || true
if command -v clang++ >/dev/null && clang++ -fsanitize=fuzzer -x c++ - -o /dev/null 2>/dev/null \
     <<<'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'; then
  engine=libFuzzer
  CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRICEMILL_FUZZ=ON \
    -DPRICEMILL_SANITIZE=ON -DPRICEMILL_WERROR=ON >/dev/null
  cmake --build build/fuzz -j "$(nproc)" >/dev/null
  bin=build/fuzz/fuzz
else
  engine="replay driver"
  bin=build/asan/fuzz
fi

echo "fuzzing with $engine, ${seconds}s per target"
for target in "${targets[@]}"; do
  corpus=build/fuzz-corpus/$target
  mkdir -p "$corpus"
  cp -n "${seeds[$target]}"/* "$corpus"/ 2>/dev/null || true
  log=build/fuzz-corpus/$target.log
  if [ "$engine" = libFuzzer ]; then
    limit=()
    [ -n "$runs_wanted" ] && limit=(-runs="$runs_wanted")
    (cd build/fuzz-corpus && "../../$bin/fuzz_$target" -max_total_time="$seconds" -max_len="${max_len[$target]:-4096}" \
       "${limit[@]}" -print_final_stats=1 "$target" >"$target.log" 2>&1) || { tail -40 "$log"; exit 1; }
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  else
    (cd build/fuzz-corpus && "../../$bin/fuzz_$target" -seconds="$seconds" "$target" >"$target.log" 2>&1) ||
      { tail -40 "$log"; exit 1; }
    runs=$(grep -o 'executions: [0-9]*' "$log" | grep -o '[0-9]*$')
  fi
  rate=$(grep -o 'average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  printf '%-18s %12s executions %10s a second\n' "$target" "$runs" "${rate:-?}"
done

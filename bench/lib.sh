# What the whole-process benchmarks share, sourced after `cd` to the checkout: the release
# build of their targets, a scratch home in a folder of theirs, and the timing of commands
# run in turn, as processes. Each benchmark sets $runs.

# bench_setup FOLDER TARGET...: the targets built; $work, a scratch folder in FOLDER removed at
# the end, as the home and the Windows directory, with no display.
bench_setup() {
  local folder=$1
  shift
  source scripts/packages.sh
  ensure_packages "${BUILD_PACKAGES[@]}"
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release -j "$(nproc)" --target "$@" >/dev/null
  work=$(mktemp -d "$folder/pricemill-bench-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  export HOME=$work WIN16_WINDOWS_DIR=$work/windows
  unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
}

elapsed() {  # elapsed COMMAND...: the microseconds of one run
  local start=$(date +%s%N)
  "$@" >/dev/null
  echo $((($(date +%s%N) - start) / 1000))
}
median() { sort -g | awk '{a[NR]=$1} END {printf "%.2f", a[int((NR+1)/2)] / 1000}'; }  # of microseconds, in ms
ms() {  # ms COMMAND...: the median milliseconds of $runs runs of the command as a process
  local t=()
  for _ in $(seq "$runs"); do t+=($(elapsed "$@")); done
  printf '%s\n' "${t[@]}" | median
}
# pair 'A' 'B' ['SETUP']: the two commands (shell text) run in turn, A B A B..., $runs times
# each, SETUP (untimed) before each A; prints A's and B's median milliseconds and the median of
# the runs' ratios A/B, which the machine's drifts during the run move far less than a ratio
# of two medians taken apart.
pair() {
  local ta=() tb=() r=()
  for _ in $(seq "$runs"); do
    [ -z "${3:-}" ] || eval "$3"
    local a=$(elapsed eval "$1") b=$(elapsed eval "$2")
    ta+=("$a") tb+=("$b") r+=("$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.4f", a / b}')")
  done
  echo "$(printf '%s\n' "${ta[@]}" | median) $(printf '%s\n' "${tb[@]}" | median)" \
    "$(printf '%s\n' "${r[@]}" | sort -g | awk '{a[NR]=$1} END {printf "%.2f", a[int((NR+1)/2)]}')"
}

#!/usr/bin/env bash
# Checks the code's layout, builds everything, runs the tidy checks on the engine and the
# kernel, and runs every test: once in a normal build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer. With FUZZ=1 it also runs each fuzz target for a while
# (FUZZ_SECONDS each, 30 by default; with FUZZ_RUNS a target stops after that many inputs).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

jobs=$(nproc)
build() {  # build DIR CMAKE-OPTIONS...
  local dir=$1
  shift
  cmake -S . -B "$dir" -DPRICEMILL_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

echo "== layout (clang-format) and tidy checks (clang-tidy)"
scripts/check_format.sh

echo "== normal build"
build build/release -DCMAKE_BUILD_TYPE=Release
scripts/tidy.sh build/release 2>/dev/null
ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
build build/asan -DCMAKE_BUILD_TYPE=Debug -DPRICEMILL_SANITIZE=ON
# The display driver, and Qt with it, is loaded after start-up, so Qt's thread-local storage
# is dynamic; g++ 12's LeakSanitizer cannot walk dynamic thread-local storage (it crashes on
# its table), so thread-local storage is not scanned for references (use_tls=0).
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:use_tls=0 ctest --test-dir build/asan --output-on-failure -j "$jobs"

if [ "${FUZZ:-0}" = 1 ]; then
  echo "== fuzzing"
  scripts/fuzz.sh "${FUZZ_SECONDS:-30}" "${FUZZ_RUNS:-}"
fi
echo "All tests passed."

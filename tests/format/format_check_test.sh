#!/usr/bin/env bash
# The layout check that ./test.sh runs fails on a C++ file that is not formatted as
# .clang-format says, and passes on one that is: a scratch copy of a source file, then the
# same with its indents doubled.
#   format_check_test.sh SOURCE-FOLDER
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cp "$source/converter/engine/csv_path.cpp" "$work/formatted.cpp"
"$source/scripts/check_format.sh" "$work/formatted.cpp" || fail "a formatted file was refused"
sed 's/^  /    /' "$work/formatted.cpp" >"$work/unformatted.cpp"
cmp -s "$work/formatted.cpp" "$work/unformatted.cpp" && fail "the copy was not changed"
if "$source/scripts/check_format.sh" "$work/unformatted.cpp" 2>"$work/said"; then
  fail "an unformatted file passed"
fi
grep -q "unformatted.cpp" "$work/said" || fail "the check did not name the file"
echo "the layout check refuses an unformatted file and takes a formatted one"

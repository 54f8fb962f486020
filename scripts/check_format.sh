#!/usr/bin/env bash
# Checks that C++ files are laid out as .clang-format says: every tracked .cpp and .h file,
# or the files given. Prints what is off and fails when one is; formats nothing.
#   scripts/check_format.sh [FILE...]
# To format before committing: clang-format -i $(git ls-files '*.cpp' '*.h')
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
  cd "$here"
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  files=("$@")
fi
clang-format --style="file:$here/.clang-format" --dry-run -Werror "${files[@]}"

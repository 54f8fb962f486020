#!/usr/bin/env bash
# GnuCash books filled by the converter and read back by GnuCash's own bindings
# (gnucash_books.py), in a scratch home; the bindings' own complaints on standard error are
# shown only when the check fails.
#   gnucash_books_test.sh PRCMIL SOURCE-FOLDER
set -euo pipefail
prcmil=$1 source=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home WIN16_WINDOWS_DIR=$work/windows LC_ALL=C.UTF-8 TZ=UTC
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_CONFIG_HOME
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
mkdir -p "$HOME" "$work/books"
# The bindings are Debian's, for Debian's Python, whatever python3 comes first on the PATH.
if ! /usr/bin/python3 "$here/gnucash_books.py" "$prcmil" "$source" "$work/books" >"$work/out" 2>"$work/err"; then
  cat "$work/out" "$work/err"
  exit 1
fi
cat "$work/out"

#!/usr/bin/env bash
# Every example of the converter's command line that a user reads runs as written in bash
# (one that writes to standard output must write prices there and nothing else):
# the README's, the --help summary's, the manual page's, readme.txt's and the help file's.
# Each runs in a scratch home holding the price files they name, with prcmil on the PATH,
# a copy of the installer's c:\prcmil (~/prcmil/prcmil.exe), and ./run.sh in a copy of the
# clone's data; each must end with status 0 and say nothing.
#   examples_test.sh PRCMIL SOURCE-FOLDER
set -euo pipefail
prcmil=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME=$work/home WIN16_WINDOWS_DIR=$work/windows MANWIDTH=200 LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_CONFIG_HOME
# Under the sanitizers, the leak checker's table of suppressions used is no program output.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
mkdir -p "$HOME/waol" "$HOME/cserve" "$HOME/djones" "$HOME/prcmil" "$work/bin" "$work/clone"
cp "$source/data/aol_prices.txt" "$HOME/waol/prices.txt"
cp "$source/data/cserve_prices.txt" "$HOME/cserve/prices.txt"
cp "$source/data/cserve_prices.txt" "$HOME/cserve/my prices.txt"
cp "$source/data/djones_prices.txt" "$HOME/djones/prices.txt"
cp "$prcmil" "$HOME/prcmil/prcmil.exe"
cp "$source/data/prcmil.hlp" "$HOME/prcmil/prcmil.hlp"
ln -s "$prcmil" "$work/bin/prcmil"
export PATH=$work/bin:$PATH
cp -r "$source/data" "$work/clone/data"
printf '#!/bin/sh\nexec prcmil "$@"\n' >"$work/clone/run.sh"
chmod +x "$work/clone/run.sh"

# The examples, each as "where: command".
examples=()
take() {  # take WHERE: each line of standard input is an example
  local line count=0
  while IFS= read -r line; do
    examples+=("$1: $line")
    count=$((count + 1))
  done
  [ "$count" -ge 2 ] || fail "found $count examples in $1"
}
take README.md < <(awk '/^```/ { block = !block; next } block && /^\.\/run\.sh [a-z]/' "$source/README.md" | sed 's/ *#.*//')
take "prcmil --help" < <("$prcmil" --help | sed -n '/^Examples:/,/^$/p' | sed -n 's/^  \(prcmil .*\)/\1/p')
take "the manual page" < <(man -l "$source/packaging/prcmil.1" 2>/dev/null | sed -n '/^EXAMPLES/,/^AUTHOR/p' | sed -n 's/^ *\(prcmil .*\)/\1/p')
take readme.txt < <(sed -n 's/^    \(~\/prcmil\/prcmil\.exe .*\)/\1/p' "$source/data/readme.txt")
take "the help file" < <(awk '/<pre>prcmil/ { block = 1 } block { print } /<\/pre>/ { block = 0 }' "$source/data/prcmil.hlp" |
                         sed 's/<[^>]*>//g; s/&amp;/\&/g; s/&lt;/</g; s/&gt;/>/g')

for example in "${examples[@]}"; do
  command=${example#*: }
  out=$(cd "$work/clone" && bash -c "$command" 2>&1) || fail "$example: status $?: $out"
  case "$command" in
    *"&& echo converted") [ "$out" = converted ] || fail "$example said: $out" ;;
    *--output=-*) [[ $out == P\ 1996-01-15\ * ]] || fail "$example gave: $out" ;;
    *) [ -z "$out" ] || fail "$example said: $out" ;;
  esac
done
[ -f "$HOME/cserve/my prices.csv" ] || fail "the path with a blank was not converted"
[ -f "$work/clone/data/djones_prices.csv" ] || fail "the README's Dow Jones example converted nothing"
echo "${#examples[@]} examples ran as written"

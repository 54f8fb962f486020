#!/usr/bin/env bash
# Each output form for today's finance programs, read back by the program made for it, on
# the three sample price files, on every golden fixture of the engine and on files of
# tickers that break a careless spelling: hledger and Ledger
# read the ledger form, bean-check and Beancount's loader the beancount form, and the
# GnuCash form is held against the columns its price importer takes (read_back.py).
#   finance_programs_test.sh PRCMIL SOURCE-FOLDER
set -euo pipefail
prcmil=$1 source=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home WIN16_WINDOWS_DIR=$work/windows LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_CONFIG_HOME
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
mkdir -p "$HOME"

# Every fixture that holds prices (one without a CSV beside it holds none, and is refused).
inputs=("AOL:$source/data/aol_prices.txt" "CIS:$source/data/cserve_prices.txt" "DOW:$source/data/djones_prices.txt"
        # Symbols no reader may choke on, that must stay apart or come together (low, LOW).
        "AOL:$here/hostile_tickers_aol.txt" "DOW:$here/hostile_tickers_dowjones.txt")
for word in AOL:aol CIS:compuserve DOW:dowjones; do
  for file in "$source"/tests/engine/fixtures/${word#*:}/*.txt; do
    [ -f "${file%.txt}.csv" ] && inputs+=("${word%%:*}:$file")
  done
done

checked=0
for input in "${inputs[@]}"; do
  word=${input%%:*} file=$work/$checked.txt
  cp "${input#*:}" "$file"
  "$prcmil" "$word" 1 15 1996 "$file" || { echo "FAIL: $input did not convert"; exit 1; }
  for form in gnucash ledger beancount; do
    output=$work/$checked.$form
    "$prcmil" --to=$form --output="$output" "$word" 1 15 1996 "$file" || { echo "FAIL: $input to $form"; exit 1; }
    /usr/bin/python3 "$here/read_back.py" $form "$work/$checked.csv" "$output" || { echo "FAIL: $input"; exit 1; }
  done
  checked=$((checked + 1))
done
# Into journals the readers keep: the prices they lack are added once, what they held stays.
cp "$source/data/djones_prices.txt" "$work/dj.txt"
printf '; my book\n1996-01-02 Buy\n    Assets:Brokerage    10 IBM @ 50 USD\n    Assets:Cash\nP 1996-01-15 IBM 57.000 USD\n' >"$work/book.ledger"
printf 'option "operating_currency" "USD"\n1990-01-01 open Assets:Brokerage\n1990-01-01 open Assets:Cash\n1996-01-02 * "Buy"\n  Assets:Brokerage  10 IBM {50 USD}\n  Assets:Cash  -500 USD\n1996-01-15 price IBM 57.000 USD\n' >"$work/book.beancount"
for form in ledger beancount; do
  for run in 1 2; do
    "$prcmil" --to=$form --into="$work/book.$form" DOW 1 15 1996 "$work/dj.txt" 2>"$work/into.err" ||
      { echo "FAIL: into a $form file: $(cat "$work/into.err")"; exit 1; }
  done
  grep -q ': 0 prices added, 32 there already$' "$work/into.err" || { echo "FAIL: the second run into $form: $(cat "$work/into.err")"; exit 1; }
done
[ "$(hledger -f "$work/book.ledger" prices | wc -l)" = 32 ] || { echo "FAIL: hledger lists $(hledger -f "$work/book.ledger" prices | wc -l) prices"; exit 1; }
[ "$(hledger -f "$work/book.ledger" prices | grep -c '^P 1996-01-15 IBM 57.000 USD$')" = 1 ] || { echo "FAIL: the book's own IBM price"; exit 1; }
ledger -f "$work/book.ledger" -X USD bal Assets:Brokerage | grep -q '570' || { echo "FAIL: ledger values IBM at the book's price"; exit 1; }
out=$(bean-check "$work/book.beancount" 2>&1) || { echo "FAIL: bean-check: $out"; exit 1; }
[ "$(grep -c ' price ' "$work/book.beancount")" = 32 ] || { echo "FAIL: the Beancount file holds $(grep -c ' price ' "$work/book.beancount") prices"; exit 1; }
echo "$checked price files read back in three forms; two journals filled"

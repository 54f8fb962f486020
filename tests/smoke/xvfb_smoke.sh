#!/usr/bin/env bash
# The converter in real windows on an X server (Xvfb), driven as a user would drive it:
# its window is found by its title and its client area must be blue; F7 opens the Dow Jones
# dialog, a date is typed, Enter converts, the message box says where the file went, and
# the CSV must be on disk; F3 must then end the program with status 0.
# Usage: xvfb_smoke.sh PRCMIL SCREEN_PROBE
source "$(dirname "$0")/session.sh"
export HOME=$work  # the home is the scratch folder itself
prcmil=$1 probe=$2
mkdir -p "$work/djones"
printf 'Dow Jones News/Retrieval\r\nIssue    Last\r\nIBM    100.25\r\nGE     53.5\r\n' >"$work/djones/prices.txt"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  source "$3"
  "$1" & pid=$!
  window=$(find_window "Pricemill 1\.6") || fail "no window titled Pricemill 1.6"
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$window")"
  colour=$("$2" "$window" $((WIDTH / 2)) $((HEIGHT / 2)))
  [ "$colour" = 0000FF ] || fail "the client area shows $colour, not blue"

  xdotool windowfocus --sync "$window" key F7
  dialog=$(find_window "Dow Jones to CSV") || fail "F7 opened no Dow Jones dialog"
  sleep 0.2
  xdotool windowfocus --sync "$dialog"
  xdotool type --delay 20 "1/15/1996"
  xdotool key Return
  box=$(find_window "Pricemill") || fail "Convert showed no message box"
  sleep 0.2
  xdotool windowfocus --sync "$box" key Return
  for _ in $(seq 50); do [ -f "$HOME/djones/prices.csv" ] && break; sleep 0.05; done
  expected=$(printf "\"IBM\",100.250,\"1/15/96\",\"   \"\r\n\"GE\",53.500,\"1/15/96\",\"   \"\r\n")
  [ "$(cat "$HOME/djones/prices.csv")" = "$expected" ] || fail "the CSV is not as converted"

  sleep 0.2
  xdotool windowfocus --sync "$window" key F3
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && fail "F3 did not end the program"
  wait $pid
' smoke "$prcmil" "$probe" "$(dirname "$0")/lib.sh"
echo "xvfb smoke: blue window, F7, a typed date, Enter, the message, the CSV, F3 and status 0"

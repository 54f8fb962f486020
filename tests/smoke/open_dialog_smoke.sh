#!/usr/bin/env bash
# The Open dialog only chooses a file: on an X server (Xvfb) under a window manager
# (openbox), Browse's dialog is given the keys that delete, rename and make folders in a file
# dialog (Delete and Yes on a folder, F2 and a new name, the context menu's New Folder), and
# afterwards every file and folder of the home is as it was.
# Usage: open_dialog_smoke.sh PRCMIL
source "$(dirname "$0")/session.sh"
prcmil=$1
mkdir -p "$HOME/cserve" "$HOME/keep"
printf 'TICKER VOLUME HIGH LOW LAST\r\nIBM 1 2 3 4\r\n' >"$HOME/cserve/prices.txt"
# The window manager keeps its log under .cache, Qt nothing under .config: neither counts.
listing() { (cd "$HOME" && find . \( -path ./.config -o -path ./.cache \) -prune -o -print | sort); }
listing >"$work/before"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  prcmil=$1
  source "$2"
  start_openbox
  "$prcmil" & pid=$!
  main=$(find_window "Pricemill 1\.6") || fail "no main window"
  sleep 0.3
  xdotool windowfocus --sync "$main" key F6
  find_window "CompuServe to CSV" >/dev/null || fail "F6 opened no dialog"
  sleep 0.3
  xdotool key alt+b
  find_window "Convert - CompuServe" >/dev/null || fail "Browse opened no Open dialog"
  sleep 1  # the folder is listed on a thread of the dialog'"'"'s own
  # From the file name to the list of files, where "c" selects the folder cserve.
  xdotool key shift+Tab; sleep 0.2; xdotool key c; sleep 0.3
  xdotool key Delete; sleep 0.5; xdotool key y; sleep 0.5
  xdotool key c; sleep 0.2; xdotool key F2; sleep 0.3
  xdotool type renamed; xdotool key Return; sleep 0.5
  xdotool key Menu; sleep 0.3; xdotool key n; sleep 0.5; xdotool key Return; sleep 0.5
  for _ in 1 2 3 4; do xdotool key Escape; sleep 0.3; done
  xdotool key F3 2>/dev/null || true
  sleep 0.5
  kill $pid $wm 2>/dev/null || true
  wait $pid 2>/dev/null || true
' bash "$prcmil" "$(dirname "$0")/lib.sh"

listing >"$work/after"
if ! diff -u "$work/before" "$work/after"; then
  echo "the Open dialog changed the files of the home" >&2
  exit 1
fi
[ -f "$HOME/cserve/prices.txt" ] || { echo "the price file is gone" >&2; exit 1; }
echo "The Open dialog changed nothing on disk."

#!/usr/bin/env bash
# The converter's windows under a window manager (openbox on Xvfb), as a desktop user meets
# them: the main window resized by the window manager keeps a blue client up to its new
# corner; the conversion dialog is transient for the main window, modal, and stays in front
# when the main window is clicked; the dialog's frame offers no maximising and no resizing
# while the main window's offers both; minimising the main window hides the dialog with it.
# Usage: wm_smoke.sh PRCMIL SCREEN_PROBE
source "$(dirname "$0")/session.sh"
export HOME=$work  # the home is the scratch folder itself
prcmil=$1 probe=$2

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  source "$3"
  top_of_stack() { xprop -root _NET_CLIENT_LIST_STACKING | grep -o "0x[0-9a-f]*" | tail -n 1; }
  start_openbox
  "$1" & pid=$!
  main=$(find_window "Pricemill 1\.6") || fail "no window titled Pricemill 1.6"
  sleep 0.3

  # Resized by the window manager: the client follows, blue to its new corner.
  xdotool windowsize --sync "$main" 700 520
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$main")"
  [ "$WIDTH" = 700 ] || fail "the main window is $WIDTH wide after the resize"
  colour=$("$2" "$main" $((WIDTH - 5)) $((HEIGHT - 5)))
  [ "$colour" = 0000FF ] || fail "near the new corner the client shows $colour, not blue"
  main_actions=$(xprop -id "$main" _NET_WM_ALLOWED_ACTIONS)
  for action in MAXIMIZE_HORZ RESIZE MINIMIZE; do
    echo "$main_actions" | grep -q "_NET_WM_ACTION_$action" || fail "the main window cannot $action"
  done

  # The dialog belongs to the main window and stays in front of it.
  xdotool windowfocus --sync "$main" key F6
  dialog=$(find_window "CompuServe to CSV") || fail "F6 opened no dialog"
  sleep 0.3
  printf "%d\n" "$(xprop -id "$dialog" WM_TRANSIENT_FOR | grep -o "0x[0-9a-f]*")" | grep -qx "$main" ||
    fail "the dialog is not transient for the main window"
  xprop -id "$dialog" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG || fail "the dialog is no dialog"
  xprop -id "$dialog" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "the dialog is not modal"
  actions=$(xprop -id "$dialog" _NET_WM_ALLOWED_ACTIONS)
  for action in MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE; do
    echo "$actions" | grep -q "_NET_WM_ACTION_$action" && fail "the dialog offers $action"
  done
  # The frame hints: no minimise or maximise button (decoration bits 0x20 and 0x40).
  decorations=$(xprop -id "$dialog" _MOTIF_WM_HINTS | grep -o "0x[0-9a-f]*" | sed -n 3p)
  [ $((decorations & 0x60)) = 0 ] || fail "the dialog asks for minimise or maximise buttons ($decorations)"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove $((X + 10)) $((Y + HEIGHT - 10)) click 1
  sleep 0.5
  [ "$(printf "%d" "$(top_of_stack)")" = "$dialog" ] || fail "a click on the main window buried the dialog"

  # Minimising the owner hides the dialog; restoring shows both.
  xdotool windowminimize --sync "$main"
  sleep 0.5
  xprop -id "$dialog" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN || fail "the dialog stayed on screen"
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  sleep 0.5
  xprop -id "$dialog" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN && fail "the dialog did not come back"
  [ "$(printf "%d" "$(top_of_stack)")" = "$dialog" ] || fail "the dialog came back behind the main window"

  xdotool windowfocus --sync "$dialog" key Escape
  sleep 0.3
  xdotool windowfocus --sync "$main" key F3
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && fail "F3 did not end the program"
  kill $wm 2>/dev/null
  exit 0
' smoke "$prcmil" "$probe" "$(dirname "$0")/lib.sh"
echo "window manager: resized client, transient modal dialog kept in front, its frame, minimised with its owner"

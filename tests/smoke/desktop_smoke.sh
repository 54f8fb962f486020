#!/usr/bin/env bash
# The converter as a desktop user meets it, on an X server (Xvfb) under a window manager
# (openbox): a message box opened over the conversion dialog belongs to the dialog, and
# after it, and after the dialog is activated again, the keyboard works in the dialog at
# once (Alt+P, Ctrl+A, typing, Enter); Help brings its viewer to the front; Browse leaves no
# file of Qt's behind; a main window made 20 pixels tall draws nothing and says nothing;
# nothing of Qt's reaches standard error in the whole session; and at a scale of 2 the main
# window starts inside the screen.
# Usage: desktop_smoke.sh PRCMIL HELP_FILE
source "$(dirname "$0")/session.sh"
prcmil=$1 help=$2
mkdir -p "$HOME/quotes" "$HOME/manual"
printf 'Issue    Last\r\nIBM    100.25\r\n' >"$HOME/quotes/dj.txt"
cp "$help" "$HOME/manual/prcmil.hlp"
# A copy of the program without the help file that the build puts beside it: at first there
# is no help file anywhere.
mkdir -p "$work/bin"
cp "$prcmil" "$work/bin/prcmil"
prcmil=$work/bin/prcmil

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  prcmil=$1 work=$2
  source "$3"
  start_openbox
  active() { xprop -root _NET_ACTIVE_WINDOW | grep -o "0x[0-9a-f]*" | xargs printf "%d\n"; }
  # start_converter: prcmil with its standard error kept, as $pid, its window as $main.
  start_converter() {
    "$prcmil" 2>>"$work/stderr" & pid=$!
    main=$(find_window "Pricemill 1\.6") || fail "no main window"
    sleep 0.3
  }
  # open_dialog: F7 in the main window, the Dow Jones dialog as $dialog.
  open_dialog() {
    xdotool windowfocus --sync "$main" key F7
    dialog=$(find_window "Dow Jones to CSV") || fail "F7 opened no dialog"
    sleep 0.3
  }

  # No help file yet: the box that says so belongs to the dialog.
  start_converter
  open_dialog
  xdotool key alt+h
  box=$(find_window "Help") || fail "Help without a help file showed no box"
  transient=$(xprop -id "$box" WM_TRANSIENT_FOR | grep -o "0x[0-9a-f]*" | xargs printf "%d\n")
  [ "$transient" = "$dialog" ] || fail "the box is transient for $transient, not for the dialog $dialog"
  sleep 0.2
  xdotool key Return
  sleep 0.3
  # Away and back, as Alt+Tab does: the main window, then the dialog again.
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  sleep 0.2
  xdotool windowactivate --sync "$dialog"
  sleep 0.3
  [ "$(active)" = "$dialog" ] || fail "the dialog is not active again"
  # The keyboard works at once: Alt+P goes to the path, End leaves its selection, Ctrl+A
  # selects it all again, and what is typed replaces it.
  xdotool key alt+p End ctrl+a
  xdotool type --delay 10 "c:\\quotes\\dj.txt"
  xdotool key Return
  saved=$(find_window "Pricemill") || fail "Enter in the dialog converted nothing"
  sleep 0.2
  xdotool key Return
  for _ in $(seq 50); do [ -f "$HOME/quotes/dj.csv" ] && break; sleep 0.05; done
  [ -f "$HOME/quotes/dj.csv" ] || fail "the path typed after Ctrl+A was not the one converted"

  # Browse opens the file dialog; leaving it leaves nothing of Qt'"'"'s in the settings.
  open_dialog
  xdotool key alt+b
  sleep 1
  xdotool key Escape
  sleep 0.5
  xdotool key Escape
  sleep 0.3

  # A main window 20 pixels tall, then its size again: nothing drawn, nothing said.
  xdotool windowsize "$main" 400 20
  sleep 0.5
  xdotool windowsize "$main" 432 246
  sleep 0.3
  xdotool windowfocus --sync "$main" key F3
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && fail "F3 did not end the program"

  # With the help file in place, Help brings the viewer in front of the dialog, active.
  printf "[directory location]\nhelp=c:\\\\manual\n" >"$WIN16_WINDOWS_DIR/prcmil.ini"
  start_converter
  open_dialog
  xdotool key alt+h
  for _ in $(seq 50); do
    viewer=$(xdotool search --onlyvisible --name "Pricemill" 2>/dev/null | grep -vx "$main" | grep -vx "$dialog" | head -n 1)
    [ -n "$viewer" ] && [ "$(active)" = "$viewer" ] && break
    sleep 0.1
  done
  [ -n "$viewer" ] || fail "Help showed no viewer"
  [ "$(active)" = "$viewer" ] || fail "the help viewer is not the active window"
  stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -o "0x[0-9a-f]*" | xargs printf "%d\n")
  above=$(echo "$stacking" | grep -n -x -e "$viewer" -e "$dialog" | tail -n 1 | cut -d: -f2)
  [ "$above" = "$viewer" ] || fail "the help viewer is behind the dialog"
  kill $pid
  kill $wm 2>/dev/null
  exit 0
' smoke "$prcmil" "$work" "$(dirname "$0")/lib.sh"

[ -e "$HOME/.config/QtProject.conf" ] && { echo "Qt wrote $HOME/.config/QtProject.conf" >&2; exit 1; }
if [ -s "$work/stderr" ]; then echo "standard error was not empty:" >&2; cat "$work/stderr" >&2; exit 1; fi

# At a scale of 2 on a 1280x800 screen, the main window starts inside it.
QT_SCALE_FACTOR=2 xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  source "$2"
  "$1" & pid=$!
  main=$(find_window "Pricemill 1\.6") || fail "no main window at scale 2"
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$main")"
  kill $pid
  [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 800 ] ||
    { echo "at scale 2 the main window lies at $X,$Y, $WIDTH x $HEIGHT, off the 1280 x 800 screen" >&2; exit 1; }
' smoke "$prcmil" "$(dirname "$0")/lib.sh"
echo "desktop: the box over its dialog, focus back, Ctrl+A, the viewer in front, no Qt file, no noise, on screen at scale 2"

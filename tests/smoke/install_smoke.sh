#!/usr/bin/env bash
# The installer in real windows on an X server (Xvfb) under a window manager (openbox), as a
# user installs: the welcome, a refused destination and its message, the destination typed
# again (on a French keyboard, with a trailing blank to drop and an accented letter), the
# completion message; the installed files the same byte for byte as the
# distribution folder's, the settings written, the program group in the desktop's menu
# (validated), the installed converter's window matching its entry's StartupWMClass, and the
# installed prcmil.exe converting a file; then `install --uninstall`: the question, Yes, and
# everything of the installation gone but the user's own file.
# Usage: install_smoke.sh DIST_FOLDER SCREEN_PROBE [SCREENSHOT_FOLDER]
source "$(dirname "$0")/session.sh"
dist=$1 probe=$2 shots=${3:-}
mkdir -p "$HOME/apps/pricemill"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  dist=$1 probe=$2 shots=$3
  source "$4"
  shot() { [ -n "$shots" ] && "$probe" root --save "$shots/$1" || true; }
  start_openbox
  "$dist/install" & pid=$!
  find_window "Pricemill Installation" >/dev/null || fail "no backdrop titled Pricemill Installation"
  find_window "Welcome!" 200 >/dev/null || fail "no welcome"
  sleep 0.3; shot install-welcome.png
  dialog=$(find_window "Installation Directory" 200) || fail "the welcome did not give way to the destination dialog"
  sleep 0.3; shot install-directory.png
  xdotool windowfocus --sync "$dialog" key ctrl+a type --delay 5 "prcmil"
  xdotool key Return
  box=$(find_window "Pathname error") || fail "a destination without a drive was not refused"
  xdotool windowfocus --sync "$box" key Return
  dialog=$(find_window "Installation Directory" 200) || fail "the dialog did not come back"
  sleep 0.2
  # On a French keyboard, where é is a key of its own (and the separators are slashes,
  # which DOS takes as well).
  setxkbmap fr
  sleep 0.3
  xdotool windowfocus --sync "$dialog" key ctrl+a type --delay 5 "c:/apps/pricemill /précmil"
  xdotool key Return
  sleep 0.03; shot install-gauge.png
  box=$(find_window "Installation complete" 200) || fail "no completion message"
  xdotool windowfocus --sync "$box" key Return
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && fail "the installer did not end"
  wait $pid || fail "the installer ended with status $?"
  # The installed converter'"'"'s window carries the class hint its menu entry names, so that
  # docks and task bars tie the one to the other.
  entry=$HOME/.local/share/applications/pricemill-pricemill--pricemill-1.6.desktop
  wanted=$(sed -n "s/^StartupWMClass=//p" "$entry")
  [ -n "$wanted" ] || fail "the menu entry names no StartupWMClass"
  "$HOME/apps/pricemill/précmil/prcmil.exe" & pid=$!
  window=$(find_window "Pricemill 1\.6") || fail "the installed converter showed no window"
  class=$(xprop -id "$window" WM_CLASS | sed "s/.*, \"\(.*\)\"/\1/")
  kill $pid
  [ "$class" = "$wanted" ] || fail "the window'"'"'s class is $class, the entry'"'"'s StartupWMClass $wanted"
  kill $wm 2>/dev/null
  exit 0
' smoke "$dist" "$probe" "$shots" "$(dirname "$0")/lib.sh"

target="$HOME/apps/pricemill/précmil"
for file in readme.txt prcmil.hlp prcmil.exe; do
  cmp -s "$dist/$file" "$target/$file" || { echo "$file was not installed as it is" >&2; exit 1; }
done
[ -x "$target/prcmil.exe" ] || { echo "prcmil.exe was installed without its execute bit" >&2; exit 1; }
expected=$(printf "[directory location]\nbase=c:\\\\apps\\\\pricemill\\\\précmil\nhelp=c:\\\\apps\\\\pricemill\\\\précmil")
[ "$(cat "$WIN16_WINDOWS_DIR/prcmil.ini")" = "$expected" ] || { echo "the settings are not as installed" >&2; exit 1; }
menu=$HOME/.local/share/applications
for file in "$menu/pricemill-pricemill--pricemill-1.6.desktop" "$menu/pricemill-pricemill--read-me.desktop" \
            "$HOME/.local/share/desktop-directories/pricemill-pricemill.directory"; do
  desktop-file-validate "$file" || { echo "$file is not a valid desktop file" >&2; exit 1; }
done
grep -qx "Exec=$target/prcmil.exe" "$menu/pricemill-pricemill--pricemill-1.6.desktop" ||
  { echo "the menu item does not start the installed converter" >&2; exit 1; }
grep -q "<Name>Pricemill</Name>" "$HOME/.config/menus/applications-merged/pricemill-pricemill.menu" ||
  { echo "no Pricemill folder in the applications menu" >&2; exit 1; }
printf 'Issue    Last\r\nIBM    100.25\r\n' >"$HOME/prices.txt"
(cd / && env -u DISPLAY "$target/prcmil.exe" dow 1 15 96 'c:\prices.txt')
[ "$(cat "$HOME/prices.csv")" = "$(printf '"IBM",100.250,"1/15/96","   "\r')" ] || { echo "the installed converter did not convert" >&2; exit 1; }

# Removing it again, as the user would: the question over the backdrop, Yes, the end.
printf 'mine\n' >"$target/prices.csv"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  dist=$1 probe=$2 shots=$3
  source "$4"
  shot() { [ -n "$shots" ] && "$probe" root --save "$shots/$1" || true; }
  start_openbox
  "$dist/install" --uninstall & pid=$!
  box=$(find_window "Remove Pricemill" 200) || fail "no question before the removal"
  sleep 0.3; shot uninstall-question.png
  xdotool windowfocus --sync "$box" key alt+y
  for _ in $(seq 100); do [ -e "$HOME/.local/share/applications/pricemill-pricemill--read-me.desktop" ] || break; sleep 0.1; done
  box=$(find_window "Remove Pricemill" 200) || fail "no message after the removal"
  sleep 0.3; shot uninstall-done.png
  xdotool windowfocus --sync "$box" key Return
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && fail "the installer did not end after the removal"
  wait $pid || fail "the removal ended with status $?"
  exit 0
' smoke "$dist" "$probe" "$shots" "$(dirname "$0")/lib.sh"
for file in readme.txt prcmil.hlp prcmil.exe; do
  [ ! -e "$target/$file" ] || { echo "$file was not removed" >&2; exit 1; }
done
[ "$(cat "$target/prices.csv")" = mine ] || { echo "the user's file did not stay" >&2; exit 1; }
ls "$HOME/.local/share/applications" | grep -q '^pricemill-' && { echo "menu entries were left" >&2; exit 1; }
grep -q '^base=' "$WIN16_WINDOWS_DIR/prcmil.ini" && { echo "the settings still record the installation" >&2; exit 1; }
echo "installer: welcome, a refused destination, the copies byte for byte, the settings, the menu group, the installed converter converting, and the removal"

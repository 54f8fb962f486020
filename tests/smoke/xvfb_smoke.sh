#!/usr/bin/env bash
# The converter in a real window on an X server: started without arguments under Xvfb, its
# window is found by its title, the middle of its client area must be blue, and F3 must end
# the program with status 0. Usage: xvfb_smoke.sh PRCMIL SCREEN_PROBE
set -euo pipefail
prcmil=$1 probe=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work WIN16_WINDOWS_DIR=$work/windows QT_ENABLE_HIGHDPI_SCALING=0
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  "$1" & pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name "^Pricemill 1\.6$" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no window titled Pricemill 1.6" >&2; kill $pid; exit 1; }
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$window")"
  colour=$("$2" "$window" $((WIDTH / 2)) $((HEIGHT / 2)))
  [ "$colour" = 0000FF ] || { echo "the client area shows $colour, not blue" >&2; kill $pid; exit 1; }
  xdotool windowfocus --sync "$window" key F3
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then echo "F3 did not end the program" >&2; kill $pid; exit 1; fi
  wait $pid
' smoke "$prcmil" "$probe"
echo "xvfb smoke: window found, client area blue, F3 ended it with status 0"

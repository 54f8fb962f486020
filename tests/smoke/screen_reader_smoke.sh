#!/usr/bin/env bash
# The converter and the installer as a screen reader meets them: under Xvfb, with a session
# bus and the desktop's accessibility bus, which is told that a screen reader runs (as Orca
# tells it), the trees of their windows are read and used through that bus
# (screen_reader.py, screen_reader_install.py).
# Usage: screen_reader_smoke.sh PRCMIL AOL-SAMPLE DIST-FOLDER
source "$(dirname "$0")/session.sh"
prcmil=$1 sample=$2 dist=$3
here=$(cd "$(dirname "$0")" && pwd)
xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- bash -c '
  set -eu
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 & launcher=$!
  trap "kill $launcher 2>/dev/null" EXIT
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.05
  done
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
  /usr/bin/python3 "$1/screen_reader.py" "$2" "$HOME" "$3"
  /usr/bin/python3 "$1/screen_reader_install.py" "$4" "$HOME"
' screen_reader "$here" "$prcmil" "$sample" "$dist"

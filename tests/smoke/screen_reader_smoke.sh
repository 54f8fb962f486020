#!/usr/bin/env bash
# The converter and the installer as a screen reader meets them: under Xvfb, with a session
# bus and the desktop's accessibility bus, which is told that a screen reader runs (as Orca
# tells it), the trees of their windows are read and used through that bus
# (screen_reader.py, screen_reader_install.py).
# Usage: screen_reader_smoke.sh PRCMIL AOL-SAMPLE DIST-FOLDER
source "$(dirname "$0")/session.sh"
prcmil=$1 sample=$2 dist=$3
here=$(cd "$(dirname "$0")" && pwd)
# The settings service is not needed: nothing of the session is kept.
export GSETTINGS_BACKEND=memory
xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- bash -c '
  set -eu
  # The accessibility bus, started as the desktop starts it: by the session bus, when it is
  # first asked for (a launcher started beside that could lose the race for its name).
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
  /usr/bin/python3 "$1/screen_reader.py" "$2" "$HOME" "$3"
  /usr/bin/python3 "$1/screen_reader_install.py" "$4" "$HOME"
' screen_reader "$here" "$prcmil" "$sample" "$dist"

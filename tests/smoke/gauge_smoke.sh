#!/usr/bin/env bash
# The installer's gauge as the user sees it, on an X server (Xvfb) under a window manager
# (openbox), while it copies a large program: in each of 40 screenshots of the copy the two
# status lines are there (never the erased band alone), and where the destination dialog
# stood, left and right of the pie, the backdrop is black (nothing of the dialog stays).
# Usage: gauge_smoke.sh DIST_FOLDER SCREEN_PROBE [SCREENSHOT_FOLDER]
source "$(dirname "$0")/session.sh"
dist=$1 probe=$2 shots=${3:-}
mkdir -p "$work/dist"
cp "$dist/install" "$dist/readme.txt" "$dist/prcmil.hlp" "$work/dist/"
head -c 200000000 /dev/zero >"$work/dist/prcmil.exe"  # a copy that lasts some seconds

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  dist=$1 probe=$2 shots=$4
  source "$3"
  start_openbox
  "$dist/install" & pid=$!
  backdrop=$(find_window "Pricemill Installation") || fail "no backdrop"
  dialog=$(find_window "Installation Directory" 200) || fail "no destination dialog"
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$backdrop")"
  bx=$X by=$Y bw=$WIDTH bh=$HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  dx=$X dy=$Y dw=$WIDTH dh=$HEIGHT
  cx=$((bx + bw / 2)) cy=$((by + bh / 2)) r=$((bh / 4))
  xdotool windowfocus --sync "$dialog" key ctrl+a type --delay 5 "c:\\gauge"
  xdotool key Return
  sleep 0.5
  # The strips where the dialog stood, beside the ring (its pen is 3 pixels wide).
  left=$((cx - r - 6 - dx)) right=$((dx + dw - (cx + r + 6)))
  [ $left -gt 0 ] && [ $right -gt 0 ] || fail "the dialog lay inside the ring: nothing to check"
  for shot in $(seq 40); do
    read -r lines leftBlack rightBlack < <("$probe" root --count FFFF00 "$bx" "$by" "$bw" $((cy - r - 4 - by)) \
      000000 "$dx" "$dy" "$left" "$dh" 000000 $((cx + r + 6)) "$dy" "$right" "$dh")
    find_window "Installation complete" 1 >/dev/null && fail "the copy ended after $shot screenshots"
    [ "$lines" -gt 0 ] || fail "screenshot $shot shows no status lines"
    [ "$leftBlack" -eq $((left * dh)) ] && [ "$rightBlack" -eq $((right * dh)) ] ||
      fail "screenshot $shot: $((left * dh - leftBlack + right * dh - rightBlack)) pixels of the dialog are still there"
    [ "$shot" = 20 ] && [ -n "$shots" ] && "$probe" root --save "$shots/install-gauge.png"
  done
  # The copy ends, then the installed files are described for the removal (a checksum of
  # the 200 MB program, slow under the sanitizers), then the group is made.
  box=$(find_window "Installation complete" 1800) || fail "no completion message"
  xdotool windowfocus --sync "$box" key Return
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill $wm 2>/dev/null
  exit 0
' smoke "$work/dist" "$probe" "$(dirname "$0")/lib.sh" "$shots"
echo "gauge: 40 screenshots of a long copy, the status lines in each, black where the dialog stood"

#!/usr/bin/env bash
# Many programs started in the same instant on a bare X server (Xvfb, no window manager, no
# other client, so that the server resets whenever it is left without clients): every one of
# them finds the display and shows its window, none decides there is no display, none
# aborts. Twenty converters with a bad command line each show their message box; eight
# installers started at once show one installation and seven "Multiple instance error"
# boxes.
# Usage: burst_smoke.sh PRCMIL DIST_FOLDER
source "$(dirname "$0")/session.sh"
export HOME=$work  # the home is the scratch folder itself
prcmil=$1 dist=$2

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  prcmil=$1 install=$2/install work=$3
  pids=()
  fail() { echo "$*" >&2; kill "${pids[@]}" 2>/dev/null; exit 1; }
  # windows TITLE COUNT: waits until COUNT visible windows have that title (up to 30 s: the
  # whole suite may run beside this, under the sanitizers).
  windows() {
    for _ in $(seq 300); do
      [ "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l)" -ge "$2" ] && return 0
      sleep 0.1
    done
    return 1
  }
  for i in $(seq 20); do "$prcmil" bogus >"$work/prcmil$i.err" 2>&1 & pids+=($!); done
  windows Pricemill 20 || fail "only $(xdotool search --onlyvisible --name "^Pricemill\$" | wc -l) of 20 converters showed their box; they said: $(cat "$work"/prcmil*.err)"
  for i in $(seq 8); do "$install" >"$work/install$i.err" 2>&1 & pids+=($!); done
  windows "Multiple instance error" 7 || fail "not seven refused installers"
  windows "Pricemill Installation" 1 || fail "no installation"
  sleep 1
  [ "$(xdotool search --onlyvisible --name "^Pricemill Installation\$" | wc -l)" -eq 1 ] || fail "more than one installation"
  for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null || fail "a program ended: $(cat "$work"/*.err)"; done
  if grep -l "display" "$work"/*.err; then fail "a program found no display: $(cat "$work"/*.err)"; fi
  kill "${pids[@]}"
' smoke "$prcmil" "$dist" "$work"
echo "burst smoke: twenty converters and eight installers started at once, every one on the display, one installation"

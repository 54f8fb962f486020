# What the X checks share, sourced inside their X session: failing with a message, finding a
# window by its title, and starting the window manager.

# fail MESSAGE: says what went wrong, ends the program under test ($pid) and the window
# manager ($wm, when there is one).
fail() { echo "$*" >&2; kill $pid ${wm:-} 2>/dev/null; exit 1; }

# find_window TITLE [TRIES]: the id of the visible window with that title, waiting for it.
find_window() {
  for _ in $(seq "${2:-100}"); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# start_openbox: openbox in the background as $wm, once it is ready for windows: when it has
# published the work area. A window mapped while it still starts up can be left unmanaged.
start_openbox() {
  openbox >/dev/null 2>&1 & wm=$!
  # On a loaded machine (the sanitizers' run, beside tests that write hundreds of megabytes)
  # it can take seconds.
  for _ in $(seq 300); do xprop -root _NET_WORKAREA 2>/dev/null | grep -q = && break; sleep 0.1; done
}

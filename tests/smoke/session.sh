# What every X check sets up first, on the host, before its X session: a scratch folder
# ($work) removed at the end; a scratch user in it (its home $work/home, the Windows
# directory, a runtime folder of its own, where the installer's one-instance lock lives, so
# that checks running side by side are not one user's); none of the caller's display, Qt
# platform or desktop folders; windows at a scale of 1. Sourced by the checks.
set -euo pipefail
work=$(mktemp -d)
# A daemon of the session (the accessibility bus, the settings service) may still be taking
# its files away as the check ends: the folder goes once it has.
trap 'rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work"; }' EXIT
export HOME=$work/home WIN16_WINDOWS_DIR=$work/windows QT_ENABLE_HIGHDPI_SCALING=0 XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY XDG_DATA_HOME XDG_CONFIG_HOME
# Under the sanitizers, the leak checker's table of suppressions used is no program output.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"

# Installs the Debian packages named as arguments when any of them is missing.
# Sourced by ./test.sh, ./run.sh and ./install.sh, so that each works on a fresh Debian 12
# machine.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing ${missing[*]} ..." >&2
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building needs (zlib draws the icons), and what the tests add: an X server for the
# real-window checks, its property reader, its keyboard layouts (setxkbmap), a window manager
# (openbox) to check the windows under, the desktop's validator of menu entries and GLib's
# launcher (gio), which starts them as GNOME and Xfce do; and for the package: what finds
# its dependencies (dpkg-dev), its checker (lintian), the AppStream validator, the manual
# page's renderers (groff, man) and the file-type reader; and the finance programs that read
# the other output forms (Ledger, hledger, Beancount) and GnuCash with its Python bindings and
# its SQLite driver, which make and read the books the converter fills; the session bus, the
# desktop's accessibility bus and its Python reader, as a screen reader reads the windows;
# and the layout and tidy checks. Building needs the headers of SQLite, the XML library and zlib, which the
# program loads when it writes a GnuCash book.
BUILD_PACKAGES=(g++ make cmake pkg-config libgtest-dev qt6-base-dev fonts-dejavu-core zlib1g-dev
                libsqlite3-dev libxml2-dev)
TEST_PACKAGES=(xvfb xauth xdotool x11-utils x11-xkb-utils openbox desktop-file-utils libglib2.0-bin
               dpkg-dev lintian appstream groff-base man-db file ledger hledger beancount
               gnucash python3-gnucash libdbd-sqlite3 dbus at-spi2-core python3-pyatspi
               clang-format clang-tidy)

# Configures build/release when it is new or a CMakeLists.txt changed, and builds TARGET in
# it quietly, showing the log only when the build fails. Used by ./run.sh and ./install.sh.
build_release_target() {
  local here build
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  build=$here/build/release
  if [ ! -f "$build/CMakeCache.txt" ] ||
     [ -n "$(find "$here" -name CMakeLists.txt -newer "$build/CMakeCache.txt" -not -path '*/build/*' -print -quit)" ]; then
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  local log
  if ! log=$(cmake --build "$build" -j "$(nproc)" --target "$1" 2>&1); then
    printf '%s\n' "$log" >&2
    return 1
  fi
}

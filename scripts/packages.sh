# Installs the Debian packages named as arguments when any of them is missing.
# Sourced by ./test.sh and ./run.sh, so that both work on a fresh Debian 12 machine.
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

# What building needs, and what the tests add: an X server for the real-window checks, its
# property reader and a window manager (openbox) to check the windows under.
BUILD_PACKAGES=(g++ make cmake pkg-config libgtest-dev qt6-base-dev fonts-dejavu-core)
TEST_PACKAGES=(xvfb xauth xdotool x11-utils openbox)

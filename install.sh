#!/usr/bin/env bash
# Builds the installer's distribution folder (build/release/dist) and starts the installer
# from it, as a user would start it from a floppy:
#   ./install.sh
#   ./install.sh --uninstall    removes what an installation made
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scripts/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}"
build_release_target installer
exec "$here/build/release/dist/install" "$@"

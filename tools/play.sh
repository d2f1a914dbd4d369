#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and starts it from the
# folder that holds stone.bmp. Arguments go to the game (and on to GLUT).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/lib/packages.sh"
brakkafell_ensure_packages "${BRAKKAFELL_BUILD_PACKAGES[@]}"
cd "$root"
# The build stays out of the game's console unless it fails.
mkdir -p build
log="$root/build/release.log"
if ! { cmake --preset release && cmake --build --preset release -j"$(nproc)"; } >"$log" 2>&1; then
  cat "$log"
  echo "Building the game failed; the log above is also in $log."
  exit 1
fi
cd "$root/assets"
exec "$root/build/release/brakkafell" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and starts it from the
# folder that holds stone.bmp. Arguments go to the game (and on to GLUT).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/packages.sh"
brakkafell_ensure_packages "${BRAKKAFELL_BUILD_PACKAGES[@]}"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
cd "$root/assets"
exec "$root/build/release/brakkafell" "$@"

#!/usr/bin/env bash
# The game's frame against the floors beneath it, at 400 x 400 under Xvfb and
# Mesa's llvmpipe: builds the release tree and runs the frame benchmark, which
# opens the game's own window and interleaves the game's frame, the ground
# alone (as the game drew it before, and from a display list), clear and swap,
# and the game's frame with its spheres from lists, one second each per round.
# Usage: bash tools/fps.sh [rounds]   (default 5)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/packages.sh"
brakkafell_ensure_packages "${BRAKKAFELL_BUILD_PACKAGES[@]}" xvfb
source "$root/tools/xvfb.sh"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target brakkafell_fps >/dev/null
brakkafell_start_xvfb
cd "$root/assets"
"$root/build/release/brakkafell_fps" "${1:-5}"

#!/usr/bin/env bash
# Frames per second of the optimised game at 400 x 400 under Xvfb and Mesa's
# llvmpipe: builds the release tree and runs the frame-rate probe, which opens
# the game's own window and counts display callbacks for a few seconds.
# Usage: bash tools/fps.sh [seconds]   (default 5)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/lib/packages.sh"
brakkafell_ensure_packages "${BRAKKAFELL_BUILD_PACKAGES[@]}" xvfb
source "$root/tools/lib/xvfb.sh"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target brakkafell_fps >/dev/null
brakkafell_start_xvfb
cd "$root/assets"
"$root/build/release/brakkafell_fps" "${1:-5}"

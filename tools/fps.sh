#!/usr/bin/env bash
# The game's frame against the floors beneath it, at 400 x 400 under Xvfb and
# Mesa's llvmpipe: builds the release tree and runs the frame benchmark, which
# opens the game's own window and interleaves the game's frame, the ground
# alone (as the game drew it before, and from a display list), clear and swap,
# and the game's frame with its spheres from lists, a slot each (1 s by
# default) per round.
# Usage: bash tools/fps.sh [rounds [milliseconds per slot]]   (default 5, 1000)
# Further arguments go on to GLUT.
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
"$root/build/release/brakkafell_fps" "$@"

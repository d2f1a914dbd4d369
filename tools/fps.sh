#!/usr/bin/env bash
# The game's frame against the floors beneath it, at 400 x 400 under Xvfb and
# Mesa's llvmpipe: builds the release tree and runs the frame benchmark, which
# opens the game's own window and interleaves the game's frame with two
# players and with eight, the ground alone (as the game drew it before, and
# from a display list), clear and swap, and the game's frame with the
# in-window display, a slot each (1 s by default) per round, then the same
# variants frame by frame (200 frames each per round, shuffled). With
# --pictures FOLDER it writes the game's frames of both matches (from several
# views, with and without a shell in flight) and two frames with the
# in-window display as PPM files instead, for comparing the drawing of two
# builds byte for byte.
# Usage: bash tools/fps.sh [rounds [milliseconds per slot]]   (default 5, 1000)
#        bash tools/fps.sh --pictures FOLDER
# Further arguments go on to GLUT.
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
"$root/build/release/brakkafell_fps" "$@"

#!/usr/bin/env bash
# The longest the game's main loop goes without serving a frame or a tick,
# during the computer's turns against a person's, in one match under Xvfb and
# Mesa's llvmpipe: builds the release tree and runs the gap probe, which plays
# an eight-seat match in the game's own window, Red keyed in by a script and
# the other seats by the computer (hard), and reports when the match ends.
# Usage: bash tools/gaps.sh [--computer value, without the option's name]
# Further arguments go on to GLUT.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/lib/packages.sh"
brakkafell_ensure_packages "${BRAKKAFELL_BUILD_PACKAGES[@]}" xvfb
source "$root/tools/lib/xvfb.sh"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target brakkafell_gaps >/dev/null
brakkafell_start_xvfb
cd "$root/assets"
status=0
"$root/build/release/brakkafell_gaps" "$@" || status=$?
# The match ends as every match does, with status 1.
[ "$status" -eq 1 ]

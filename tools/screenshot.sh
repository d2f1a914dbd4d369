#!/usr/bin/env bash
# Takes the README's picture: the optimised game under Xvfb with two players,
# the camera pulled back a little, Red's shell on its way, saved as PNG.
# Usage: bash tools/screenshot.sh [out.png]   (default docs/screenshot.png)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${1:-$root/docs/screenshot.png}")
source "$root/tools/packages.sh"
brakkafell_ensure_packages "${BRAKKAFELL_BUILD_PACKAGES[@]}" xvfb xdotool x11-apps imagemagick
source "$root/tools/xvfb.sh"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target brakkafell >/dev/null
brakkafell_start_xvfb
mkdir -p "$(dirname "$out")"
cd "$root/assets"
# The prompt is answered at once; the pipe stays open while the game runs.
{ echo 2; sleep 30; } | "$root/build/release/brakkafell" >/dev/null &
game=$!
trap 'kill "$game" 2>/dev/null; kill "$BRAKKAFELL_XVFB_PID" 2>/dev/null' EXIT
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^Brakkafell$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the game window did not appear" >&2; exit 1; }
# Without a window manager the window sits at (-1, -1); put it on the screen.
xdotool windowmove "$window" 0 0
xdotool mousemove --window "$window" 200 200
sleep 1
xdotool key --delay 30 ${BRAKKAFELL_SHOT_KEYS:-p}
sleep 0.5
xwd -id "$window" -silent | convert xwd:- "$out"
echo "$out"

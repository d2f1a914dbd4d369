#!/usr/bin/env bash
# Takes the README's picture: the optimised game under Xvfb with two players,
# placed as on 2024-01-01 00:00:01 UTC (the clock fixed by the end-to-end
# tests' preload), after the keys in BRAKKAFELL_SHOT_KEYS (xdotool names;
# default: zoom out twice), saved as PNG.
# Usage: bash tools/screenshot.sh [out.png]   (default docs/screenshot.png)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${1:-$root/docs/screenshot.png}")
source "$root/tools/lib/packages.sh"
brakkafell_ensure_packages "${BRAKKAFELL_BUILD_PACKAGES[@]}" xvfb xdotool x11-apps imagemagick
source "$root/tools/lib/xvfb.sh"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target brakkafell >/dev/null
clock=$(mktemp -d)
cc -shared -fPIC -O2 -o "$clock/libfixed_clock.so" "$root/tests/support/FixedClock.c"
brakkafell_start_xvfb
mkdir -p "$(dirname "$out")"
cd "$root/assets"
# The prompt is answered at once; its pipe stays open while the game runs.
mkfifo "$clock/answers"
LD_PRELOAD="$clock/libfixed_clock.so" "$root/build/release/brakkafell" <"$clock/answers" >/dev/null &
game=$!
exec 4>"$clock/answers"
echo 2 >&4
stop() {
  set +e
  kill "$game" 2>/dev/null
  wait "$game" 2>/dev/null
  kill "$BRAKKAFELL_XVFB_PID" 2>/dev/null
  wait "$BRAKKAFELL_XVFB_PID" 2>/dev/null
  rm -rf "$clock"
}
trap stop EXIT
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
xdotool key --delay 30 ${BRAKKAFELL_SHOT_KEYS:-Z Z}
sleep 0.5
xwd -id "$window" -silent | convert xwd:- "$out"
echo "$out"

#!/usr/bin/env bash
# Takes the README's picture: the optimised game as the menu entry starts it
# (--hud), against the computer at Green, under Xvfb with a window manager
# (openbox), two players placed as on 2024-01-01 00:00:01 UTC (the clock fixed
# by the end-to-end tests' preload), after the keys in BRAKKAFELL_SHOT_KEYS
# (xdotool names; default: zoom out twice, lower and turn the barrel, fire)
# and BRAKKAFELL_SHOT_WAIT seconds (default 10: the computer's answer lands
# and the turn comes back to Red), saved as PNG. BRAKKAFELL_SHOT_ARGS
# replaces the game's options (default: --hud --computer green).
# Usage: bash tools/screenshot.sh [out.png]   (default docs/screenshot.png)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${1:-$root/docs/screenshot.png}")
source "$root/tools/lib/packages.sh"
brakkafell_ensure_packages "${BRAKKAFELL_BUILD_PACKAGES[@]}" xvfb xdotool x11-apps imagemagick openbox
source "$root/tools/lib/xvfb.sh"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target brakkafell >/dev/null
clock=$(mktemp -d)
cc -shared -fPIC -O2 -o "$clock/libfixed_clock.so" "$root/tests/support/FixedClock.c"
brakkafell_start_xvfb
openbox >/dev/null 2>&1 &
openbox=$!
mkdir -p "$(dirname "$out")"
cd "$root/assets"
# The prompt is answered at once; its pipe stays open while the game runs.
mkfifo "$clock/answers"
read -r -a options <<<"${BRAKKAFELL_SHOT_ARGS:---hud --computer green}"
LD_PRELOAD="$clock/libfixed_clock.so" "$root/build/release/brakkafell" "${options[@]}" \
  <"$clock/answers" >/dev/null &
game=$!
exec 4>"$clock/answers"
echo 2 >&4
stop() {
  set +e
  kill "$game" "$openbox" 2>/dev/null
  wait "$game" "$openbox" 2>/dev/null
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
xdotool windowmove "$window" 0 0
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool mousemove --window "$window" 200 200
sleep 1
default_keys="Z Z $(printf '8 %.0s' $(seq 16))$(printf '6 %.0s' $(seq 8))space"
xdotool key --window "$window" --delay 40 ${BRAKKAFELL_SHOT_KEYS:-$default_keys}
sleep "${BRAKKAFELL_SHOT_WAIT:-10}"
xwd -id "$window" -silent | convert xwd:- "$out"
echo "$out"

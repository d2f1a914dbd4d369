#!/usr/bin/env bash
# The match's pace and the window's rest, side by side in one run: for the
# plain window and --hud, under Xvfb with buffer swaps paced as a display
# refreshing at 30, 60 and 144 Hz would pace them (tests/support/SwapPacing.c)
# and not at all, the time of one fixed shot from its key to its fuse's end
# (120 steps) and the processor time the game takes while a player only aims,
# in cores. Conditions interleaved round by round; the table gives the
# minimum, median and maximum of the rounds.
# Usage: bash tools/pace.sh [rounds]   (default 5)
# The game and its X server run on the cores in PACE_CORES (default 0,1).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/lib/packages.sh"
brakkafell_ensure_packages "${BRAKKAFELL_BUILD_PACKAGES[@]}" xvfb xdotool bc
source "$root/tools/lib/xvfb.sh"
rounds=${1:-5}
cores=${PACE_CORES:-0,1}
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j8 --target brakkafell >/dev/null
work=$(mktemp -d)
trap 'set +e; rm -rf "$work"' EXIT
# The fixed placement and the swap pacing, built as the tests build them.
cc -shared -fPIC -o "$work/fixed_clock.so" tests/support/FixedClock.c
cc -shared -fPIC -o "$work/swap_pacing.so" tests/support/SwapPacing.c -ldl
game="$root/build/release/brakkafell"
# Red's shot of the fixed placement that flies off the ground until its fuse
# runs out: the barrel 16 steps over, the power 12 up.
aim="8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 plus plus plus plus plus plus plus plus plus plus plus plus"
idleSeconds=3

cpuTicks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# One run: prints "FLIGHT IDLE" (seconds, cores).
measure() {
  local mode=$1 hz=$2 preload="$work/fixed_clock.so" args=()
  [ "$hz" = 0 ] || preload="$preload:$work/swap_pacing.so"
  [ "$mode" = plain ] || args=(--hud)
  brakkafell_launch_xvfb
  taskset -pc "$cores" "$BRAKKAFELL_XVFB_PID" >/dev/null
  local out="$work/out" input="$work/in" output="$work/game-out"
  rm -f "$input" "$output"
  mkfifo "$input" "$output"
  # Each console line with the moment it came.
  (while IFS= read -r line; do echo "$(date +%s.%N) $line"; done <"$output" >"$out") &
  local stamper=$!
  (cd "$root/assets" && BRAKKAFELL_SWAP_HZ=$hz LD_PRELOAD=$preload \
     exec taskset -c "$cores" "$game" "${args[@]}" <"$input" >"$output" 2>/dev/null) &
  local pid=$!
  exec 7>"$input"
  echo 2 >&7
  local window=""
  for _ in $(seq 300); do
    window=$(xdotool search --name '^Brakkafell$' 2>/dev/null | head -n1) || true
    [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || { echo "the game did not start" >&2; exit 1; }
  sleep 1.5
  xdotool mousemove --window "$window" 200 200
  local before after
  before=$(cpuTicks "$pid"); sleep "$idleSeconds"; after=$(cpuTicks "$pid")
  # shellcheck disable=SC2086
  xdotool key --delay 20 $aim
  sleep 0.5
  local fired landed=""
  xdotool key space
  fired=$(date +%s.%N)
  for _ in $(seq 400); do
    landed=$(grep -m1 "fuse ran out" "$out" | cut -d' ' -f1) || true
    [ -n "$landed" ] && break
    sleep 0.02
  done
  [ -n "$landed" ] || { echo "the shot never ended" >&2; exit 1; }
  echo "$(echo "$landed - $fired" | bc -l) $(echo "($after - $before) / $(getconf CLK_TCK) / $idleSeconds" | bc -l)"
  exec 7>&-
  kill "$pid" 2>/dev/null || true
  wait "$pid" "$stamper" 2>/dev/null || true
  kill "$BRAKKAFELL_XVFB_PID" 2>/dev/null || true
  wait "$BRAKKAFELL_XVFB_PID" 2>/dev/null || true
}

conditions=()
for mode in plain hud; do
  for hz in 0 30 60 144; do conditions+=("$mode/$hz"); done
done
for ((round = 1; round <= rounds; round++)); do
  for condition in "${conditions[@]}"; do
    echo "${condition} $(measure "${condition%/*}" "${condition#*/}")" >>"$work/results"
  done
  echo "round $round of $rounds done" >&2
done

# min / median / max of one column for one condition.
spread() {
  grep "^$1 " "$work/results" | cut -d' ' -f"$2" | sort -g |
    awk '{v[NR] = $1} END {printf "%.3f / %.3f / %.3f", v[1], v[int((NR + 1) / 2)], v[NR]}'
}
printf "%-6s %-9s %-27s %s\n" window swaps "flight s (min/median/max)" "idle cores (min/median/max)"
for condition in "${conditions[@]}"; do
  hz=${condition#*/}
  [ "$hz" = 0 ] && label="unpaced" || label="${hz} Hz"
  printf "%-6s %-9s %-27s %s\n" "${condition%/*}" "$label" "$(spread "$condition" 2)" "$(spread "$condition" 3)"
done

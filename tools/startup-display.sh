#!/usr/bin/env bash
# Kills the X server while the optimised game starts (0 to 0.4 s after it
# was started, its answer already written), again and again, by SIGKILL and
# by SIGTERM, and counts how it ended: it must print the one line
# "Window system error: ..." at the start of a line, exit with status 1 and
# write nothing on standard error, every time.
# Usage: bash tools/startup-display.sh [runs per signal]   (default 200)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-200}
source "$root/tools/lib/packages.sh"
source "$root/tools/lib/xvfb.sh"
brakkafell_ensure_packages "${BRAKKAFELL_BUILD_PACKAGES[@]}" xvfb
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target brakkafell >/dev/null
work=$(mktemp -d)
BRAKKAFELL_XVFB_PID="" game=""
stop() {
  set +e
  [ -n "$game" ] && kill "$game" 2>/dev/null && wait "$game" 2>/dev/null
  [ -n "$BRAKKAFELL_XVFB_PID" ] && kill "$BRAKKAFELL_XVFB_PID" 2>/dev/null &&
    wait "$BRAKKAFELL_XVFB_PID" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM
mkfifo "$work/answers"
cd "$root/assets"
declare -A statuses reasons
bad=0 errBytes=0
for signal in KILL TERM; do
  for run in $(seq "$runs"); do
    brakkafell_launch_xvfb
    "$root/build/release/brakkafell" <"$work/answers" >"$work/out" 2>"$work/err" &
    game=$!
    # The answer is there from the start; the pipe stays open until the end.
    exec 4>"$work/answers"
    echo 2 >&4
    sleep "0.$(printf '%03d' $((RANDOM % 400)))"
    kill -"$signal" "$BRAKKAFELL_XVFB_PID"
    wait "$BRAKKAFELL_XVFB_PID" 2>/dev/null || true
    BRAKKAFELL_XVFB_PID=""
    # A game that has not ended 30 s after its display went is hung.
    for _ in $(seq 300); do
      kill -0 "$game" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$game" 2>/dev/null || true
    status=0
    wait "$game" || status=$?
    game=""
    exec 4>&-
    key="$signal $status"
    statuses[$key]=$((${statuses[$key]:-0} + 1))
    bytes=$(wc -c <"$work/err")
    errBytes=$((errBytes + bytes))
    lines=$(grep -c '^Window system error: ' "$work/out" || true)
    reason=$(grep '^Window system error: ' "$work/out" | head -n1 | sed 's/^Window system error: //' ||
      true)
    # The display's number differs from run to run.
    reason=${reason//$DISPLAY/:N}
    reason=${reason:+line \"Window system error: $reason\"}
    reason=${reason:-no window system line}
    reasons[$reason]=$((${reasons[$reason]:-0} + 1))
    if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || [ "$bytes" -ne 0 ]; then
      bad=$((bad + 1))
      echo "SIG$signal run $run: status $status, $lines window system lines, stderr $bytes bytes," \
        "last line: $(tail -n1 "$work/out")"
    fi
  done
done
echo "$((2 * runs)) runs ($runs killed by SIGKILL, $runs by SIGTERM):"
for key in "${!statuses[@]}"; do
  echo "  SIG${key% *}: status ${key#* } in ${statuses[$key]} runs"
done | sort
for reason in "${!reasons[@]}"; do
  echo "  $reason: ${reasons[$reason]} runs"
done | sort
echo "  standard error: $errBytes bytes in all"
echo "$((2 * runs - bad)) ended with the one line and status 1, $bad did not"
[ "$bad" -eq 0 ]

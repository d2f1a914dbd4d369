#!/usr/bin/env bash
# Kills the X server under a running two-player match, again and again, and
# counts how the optimised game ended: it must print the one line
# "Window system error: ..." and exit with status 1 every time.
# Usage: bash tools/lost-display.sh [runs]   (default 200)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-200}
source "$root/tools/packages.sh"
brakkafell_ensure_packages "${BRAKKAFELL_BUILD_PACKAGES[@]}" xvfb
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target brakkafell >/dev/null
work=$(mktemp -d)
xvfb="" game=""
stop() {
  set +e
  [ -n "$game" ] && kill "$game" 2>/dev/null && wait "$game" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM
good=0 bad=0
mkfifo "$work/answers"
cd "$root/assets"
for run in $(seq "$runs"); do
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  until grep -q . "$work/display"; do sleep 0.02; done
  DISPLAY=":$(head -n1 "$work/display")" "$root/build/release/brakkafell" \
    <"$work/answers" >"$work/out" 2>"$work/err" &
  game=$!
  # The prompt's answer; the pipe stays open until the game has ended.
  exec 4>"$work/answers"
  echo 2 >&4
  # Kill the server at a different moment of the start or the match each run.
  until grep -q "number of players" "$work/out" 2>/dev/null; do sleep 0.01; done
  sleep "0.$((RANDOM % 90 + 10))"
  kill -KILL "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
  status=0
  wait "$game" || status=$?
  game=""
  exec 4>&-
  if [ "$status" -eq 1 ] && [ "$(grep -c '^Window system error: ' "$work/out")" -eq 1 ] &&
     [ ! -s "$work/err" ]; then
    good=$((good + 1))
  else
    bad=$((bad + 1))
    echo "run $run: status $status, last line: $(tail -n1 "$work/out"), stderr $(wc -c <"$work/err") bytes"
  fi
done
echo "$runs runs: $good ended with the one line and status 1, $bad did not"
[ "$bad" -eq 0 ]

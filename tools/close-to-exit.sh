#!/usr/bin/env bash
# How long the game takes to end once its window is closed, at the prompt and
# with a match's result held in the window: the figure the end-to-end tests
# print without bounding it. Builds the sanitizer tree's game (the one the
# tests run) and the probe, then runs the given rounds (10 by default), each
# game under an X server of its own. With --load, two busy loops per core and
# the bitmap fuzzer with one worker per core run beside it, as on a machine
# whose every core is busy ("core" as nproc counts them, so that
# `taskset -c 0-3 bash tools/close-to-exit.sh --load` loads four).
# Usage: bash tools/close-to-exit.sh [--load] [rounds]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/lib/packages.sh"
brakkafell_ensure_packages "${BRAKKAFELL_BUILD_PACKAGES[@]}" "${BRAKKAFELL_TEST_PACKAGES[@]}"
load=false
if [ "${1:-}" = "--load" ]; then
  load=true
  shift
fi
cd "$root"
cmake --preset test >/dev/null
cmake --build --preset test -j"$(nproc)" --target brakkafell_close_to_exit bitmap_fuzz >/dev/null
busy=()
fuzz=""
work=""
stop() {
  set +e
  [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null
  # The fuzzer leads a process group of its own, its jobs in it.
  [ -z "$fuzz" ] || kill -- "-$fuzz" 2>/dev/null
  wait 2>/dev/null
  [ -z "$work" ] || rm -rf "$work"
}
trap stop EXIT
if $load; then
  cores=$(nproc)
  for _ in $(seq $((2 * cores))); do
    (while :; do :; done) &
    busy+=($!)
  done
  work=$(mktemp -d)
  cp -r "$root/tests/fuzz/corpus" "$work/corpus"
  (cd "$work" && exec setsid "$root/build/test/tests/bitmap_fuzz" -workers="$cores" \
    -jobs="$cores" -max_total_time=100000 -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    corpus >/dev/null 2>&1) &
  fuzz=$!
  echo "Loaded: $((2 * cores)) busy loops and the bitmap fuzzer with $cores workers."
fi
"$root/build/test/brakkafell_close_to_exit" "$@"

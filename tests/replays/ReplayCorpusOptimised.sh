#!/usr/bin/env bash
# The corpus through an optimised build: builds brakkafell-check-replay as the
# release preset builds the game (its own build folder, plain -O3, no
# sanitizers) and replays every match of CORPUS with it, as ReplayMatch.cmake
# does for the sanitizer build. The flights must come out bit for bit the
# same whatever the optimisation.
# Usage: ReplayCorpusOptimised.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$1
build=$2
cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRAKKAFELL_TESTS=OFF \
  -DBRAKKAFELL_BENCH=OFF -DBRAKKAFELL_SANITIZE=OFF -DBRAKKAFELL_FUZZ=OFF >/dev/null
cmake --build "$build" -j8 --target brakkafell_check_replay >/dev/null
failed=0
count=0
while read -r name status; do
  count=$((count + 1))
  cmake -DCHECKER="$build/brakkafell-check-replay" -DMATCH="$source/tests/replays/$name" \
    -DSTATUS="$status" -DOUT="$build/replays" -P "$source/tests/replays/ReplayMatch.cmake" ||
    failed=$((failed + 1))
done <"$source/tests/replays/CORPUS"
echo "$count matches replayed by the optimised build, $failed not as recorded"
[ "$failed" = 0 ]

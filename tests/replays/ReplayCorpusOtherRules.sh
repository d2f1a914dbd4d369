#!/usr/bin/env bash
# A build whose physics differ from its rules number replays no recording:
# copies the source, changes one constant of the flights (the gravity),
# builds brakkafell-check-replay from the copy (its own build folder, plain
# -O3) and replays every match of CORPUS with it. Each must be refused before
# it is played, with the one line that names the game that recorded it and
# the status of other rules (5), never played on to a difference (status 3).
# Usage: ReplayCorpusOtherRules.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source=$1
work=$2
copy=$work/source
rm -rf "$copy"
mkdir -p "$copy"
cp -r "$source"/CMakeLists.txt "$source"/cmake "$source"/src "$source"/tools "$source"/assets \
  "$source"/packaging "$copy"/
bullet=$copy/src/combatants/Bullet.h
grep -q 'GRAVITY = -0.02;' "$bullet"
sed -i 's/GRAVITY = -0.02;/GRAVITY = -0.0201;/' "$bullet"
cmake -S "$copy" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DBRAKKAFELL_TESTS=OFF \
  -DBRAKKAFELL_BENCH=OFF -DBRAKKAFELL_SANITIZE=OFF -DBRAKKAFELL_FUZZ=OFF >/dev/null
cmake --build "$work/build" -j8 --target brakkafell_check_replay >/dev/null
checker=$work/build/brakkafell-check-replay
failed=0
count=0
while read -r name status; do
  count=$((count + 1))
  match=$source/tests/replays/$name.match
  version=$(sed -n 's/^game //p' "$match")
  expected="brakkafell: $match: recorded under rules 1 by brakkafell $version, and this build's physics are not those of rules 1: replay it with brakkafell $version"
  replayed=0
  out=$("$checker" "$match" 2>&1) || replayed=$?
  if [ "$replayed" != 5 ] || [ "$out" != "$expected" ]; then
    echo "$name: status $replayed (recorded $status), output: $out"
    failed=$((failed + 1))
  fi
done <"$source/tests/replays/CORPUS"
echo "$count matches refused by a build of other physics, $failed not as they should be"
[ "$failed" = 0 ]

#!/usr/bin/env bash
# Records the matches of tests/replays/ that are not there yet, with the
# corpus player (a scripted player through the game's own shell, --record on,
# the placement's clock set to the match's second), and checks each against
# brakkafell-check-replay before keeping it:
#
#   NAME.match       the recording, as --record writes it
#   NAME.transcript  the console transcript a replay must print (the recorded
#                    run's; for a killed match, followed by the line saying
#                    where the recording ends)
#   NAME.log         the cues and the turns' checksums (see MatchLog.h)
#
# and a line "NAME STATUS" in tests/replays/CORPUS: the status a replay must
# end with. A recording that exists is never written again: a change in the
# game that breaks one is a change in its behaviour.
#
#   bash tools/replay-corpus.sh [build folder]   (default build/test)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/test}
out=${REPLAY_CORPUS_DIR:-$here/tests/replays}
player=$build/brakkafell-corpus-player
checker=$build/brakkafell-check-replay
export ASAN_OPTIONS=detect_leaks=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# name seed answers style rng [player options...]
record() {
  local name=$1 seed=$2 answers=$3 style=$4 rng=$5
  shift 5
  if [ -e "$out/$name.match" ]; then
    return
  fi
  local status=0
  # The answers, comma-separated, one a line (the last without its end).
  printf '%s' "$answers" | tr ',' '\n' | "$player" --seed "$seed" --style "$style" \
    --rng "$rng" --record "$scratch/$name.match" --log "$scratch/$name.log" "$@" \
    >"$scratch/$name.out" || status=$?
  local replayed=0
  "$checker" --log "$scratch/$name.replay-log" "$scratch/$name.match" \
    >"$scratch/$name.replay" || replayed=$?
  if [ "$status" = 137 ]; then
    # Killed: the replay shows all there is and says where it stops.
    [ "$replayed" = 4 ] || { echo "$name: killed, replay status $replayed" >&2; exit 1; }
    local shown
    shown=$(head -c "$(stat -c %s "$scratch/$name.out")" "$scratch/$name.replay")
    [ "$shown" = "$(cat "$scratch/$name.out")" ] || { echo "$name: transcripts differ" >&2; exit 1; }
    tail -n 1 "$scratch/$name.replay" | grep -Eq '^brakkafell: the recording ends at step [0-9]+, before the match is over$' \
      || { echo "$name: no end line" >&2; exit 1; }
    head -c "$(stat -c %s "$scratch/$name.log")" "$scratch/$name.replay-log" | cmp -s - "$scratch/$name.log" \
      || { echo "$name: logs differ" >&2; exit 1; }
    cp "$scratch/$name.replay-log" "$scratch/$name.log"
  else
    [ "$replayed" = "$status" ] || { echo "$name: status $status, replay $replayed" >&2; exit 1; }
    cmp "$scratch/$name.out" "$scratch/$name.replay" || { echo "$name: transcripts differ" >&2; exit 1; }
    cmp "$scratch/$name.log" "$scratch/$name.replay-log" || { echo "$name: logs differ" >&2; exit 1; }
  fi
  cp "$scratch/$name.match" "$out/$name.match"
  cp "$scratch/$name.replay" "$out/$name.transcript"
  cp "$scratch/$name.log" "$out/$name.log"
  echo "$name $replayed" >>"$out/CORPUS"
  echo "$name: status $replayed, $(wc -l <"$out/$name.match") lines"
}

styles=(mixed duel suicides fuses paused chaos)
seed=1704067201
for players in 2 3 4 5 6 7 8; do
  for i in "${!styles[@]}"; do
    style=${styles[$i]}
    answers=$players
    case $(((players + i) % 5)) in
      1) answers="1,9,$players" ;;
      3) answers="abc,$players" ;;
    esac
    record "p$players-$style" $((seed + players * 7919 + i * 104729)) "$answers" "$style" $((players * 10 + i))
  done
done
# More of the same kind, other seeds and other hands.
for i in 1 2 3 4; do
  record "mixed-more-$i" $((seed + i * 86400)) $((2 + i)) mixed $((100 + i))
done
# The fixed clock of the end-to-end tests.
record e2e-clock-two 1704067201 2 duel 7
# Standard input ends at the prompt: no match, status 2.
record input-ends-at-once 1704067201 "" mixed 1
record input-ends-after-answers 1704067201 "1,9" mixed 1
# Killed from outside after a few turns: the recording stops there.
record killed-after-turn-3 $((seed + 5)) 4 mixed 201 --kill-after-turn 3
record killed-after-turn-6 $((seed + 6)) 6 paused 202 --kill-after-turn 6
# The window closed in mid-match: status 0.
record closed-after-turn-2 $((seed + 7)) 3 mixed 203 --close-after-turn 2
record closed-after-turn-5 $((seed + 8)) 5 chaos 204 --close-after-turn 5
# Computer seats at each level, beside scripted ones and alone; ticks of a
# millisecond, as the window's, since the computer keeps its pace by the clock.
record computer-easy-2 $((seed + 11)) 2 mixed 301 --computer green:easy --tick-ms 1
record computer-normal-3 $((seed + 12)) 3 duel 302 --computer blue:normal --tick-ms 1
record computer-hard-4 $((seed + 13)) 4 paused 303 --computer red:hard,pink:hard --tick-ms 1
record computer-levels-5 $((seed + 14)) 5 chaos 304 --computer green:easy,blue:normal,pink:hard --tick-ms 1
record computer-only-3 $((seed + 15)) 3 mixed 305 --computer red:easy,green:normal,blue:hard --tick-ms 1

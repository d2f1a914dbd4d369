#!/usr/bin/env bash
# The optimised game under limits the sanitizer build cannot even start
# under (its shadow memory wants the whole address space): too little
# address space (ulimit -v) and too few file descriptors (ulimit -n). Each
# run must end, well within its bound, with one line saying what ran out, its
# status, and nothing on standard error; a hang or a crash fails.
# The computer plays both seats: where a limit may just be enough, the run
# passes too with the match played out to game over. Five descriptors are
# enough for the window when the sound thread has none of its configuration
# files open at the moment the GL driver loads (the game then plays without
# sound or ground texture, which it could not open); 500 MB and more are
# enough on a machine of few processors (the driver starts a thread, with
# its own allocator arena, for each).
# The address spaces: 25 MB, where the sound thread cannot start (an
# exception nobody catches); 100 MB, where GLX cannot load the driver; then
# the driver failing while it makes its context or starts its threads. An
# abort or a fault with room to spare must stay a crash.
# Usage: GameUnderLimits.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$1
build=$2
cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRAKKAFELL_TESTS=OFF \
  -DBRAKKAFELL_BENCH=OFF -DBRAKKAFELL_SANITIZE=OFF -DBRAKKAFELL_FUZZ=OFF >/dev/null
cmake --build "$build" -j8 --target brakkafell >/dev/null
game=$build/brakkafell

work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
display=:$(head -n1 "$work/display")

failed=0
# run NAME STATUS LINE-PREFIX PRLIMIT-OPTION [may-play]
run() {
  local name=$1 status=$2 prefix=$3 limit=$4 mayPlay=${5:-} got
  set +e
  # Only the three standard streams go to the game: a descriptor the test
  # runner left open would count against the limit.
  (sleep 1; echo 2; sleep 5) | (
    cd "$source/assets"
    for fd in $(ls /proc/$BASHPID/fd); do
      [ "$fd" -gt 2 ] && eval "exec $fd>&-"
    done
    DISPLAY=$display prlimit "$limit" -- timeout -s KILL 120 "$game" --computer=red,green \
      >"$work/out" 2>"$work/err"
  )
  got=$?
  set -e
  local last
  last=$(tail -n1 "$work/out")
  local over
  over=$(grep -m1 '^Game Over\.  .* is the winner!$' "$work/out" || true)
  if [ -n "$mayPlay" ] && [ -n "$over" ] && [ "$got" = 1 ] && [ ! -s "$work/err" ]; then
    echo "ok $name: status $got, played out: '$over'"
  elif [ "$got" != "$status" ] || [ "${last#"$prefix"}" = "$last" ] || [ -s "$work/err" ]; then
    echo "FAILED $name: status $got (expected $status), last line '$last', standard error:"
    cat "$work/err"
    failed=$((failed + 1))
  else
    echo "ok $name: status $got, '$last'"
  fi
}

for mb in 25 100 300 500 1000 1500 2000 2500; do
  run "address space of $mb MB" 71 \
    "brakkafell: out of memory (the address space is limited to $mb MB: ulimit -v)" \
    "--as=$((mb * 1024 * 1024))" "$([ "$mb" -ge 500 ] && echo may-play)"
done
run "4 file descriptors" 1 \
  "Window system error: the game ran out of file descriptors (at most 4 open: ulimit -n)" \
  --nofile=4
run "5 file descriptors" 1 \
  "Window system error: the game ran out of file descriptors (at most 5 open: ulimit -n)" \
  --nofile=5 may-play

# crash NAME SIGNAL STATUS: the signal sent to the game at the prompt, under
# a limit with room to spare.
crash() {
  local name=$1 signal=$2 status=$3 got
  rm -f "$work/in"
  mkfifo "$work/in"
  set +e
  (
    cd "$source/assets"
    for fd in $(ls /proc/$BASHPID/fd); do
      [ "$fd" -gt 2 ] && eval "exec $fd>&-"
    done
    # Read and write: the prompt's input never ends.
    DISPLAY=$display prlimit --as=$((16 << 30)) --core=0 -- "$game" <>"$work/in" >"$work/out" \
      2>"$work/err" &
    local pid=$!
    for _ in $(seq 1200); do
      grep -q '^Please enter the number of players' "$work/out" && break
      sleep 0.1
    done
    kill -s "$signal" "$pid"
    wait "$pid" 2>/dev/null
  )
  got=$?
  set -e
  if [ "$got" != "$status" ] || grep -q 'out of memory' "$work/out" || [ -s "$work/err" ]; then
    echo "FAILED $name: status $got (expected $status), last line '$(tail -n1 "$work/out")'"
    cat "$work/err"
    failed=$((failed + 1))
  else
    echo "ok $name: status $got"
  fi
}
crash "an abort with room to spare" ABRT 134
crash "a fault with room to spare" SEGV 139
[ "$failed" = 0 ]

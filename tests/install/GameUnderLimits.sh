#!/usr/bin/env bash
# The optimised game under limits the sanitizer build cannot even start
# under (its shadow memory wants the whole address space): too little
# address space (ulimit -v) and too few file descriptors (ulimit -n). Each
# run must end, well within its bound, with one line saying what ran out, its
# status, and nothing on standard error; a hang or a crash fails.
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
# run NAME STATUS LINE-PREFIX PRLIMIT-OPTION
run() {
  local name=$1 status=$2 prefix=$3 limit=$4 got
  set +e
  # Only the three standard streams go to the game: a descriptor the test
  # runner left open would count against the limit.
  (sleep 1; echo 2; sleep 5) | (
    cd "$source/assets"
    for fd in $(ls /proc/$BASHPID/fd); do
      [ "$fd" -gt 2 ] && eval "exec $fd>&-"
    done
    DISPLAY=$display prlimit "$limit" -- timeout -s KILL 60 "$game" >"$work/out" 2>"$work/err"
  )
  got=$?
  set -e
  local last
  last=$(tail -n1 "$work/out")
  if [ "$got" != "$status" ] || [ "${last#"$prefix"}" = "$last" ] || [ -s "$work/err" ]; then
    echo "FAILED $name: status $got (expected $status), last line '$last', standard error:"
    cat "$work/err"
    failed=$((failed + 1))
  else
    echo "ok $name: status $got, '$last'"
  fi
}

for mb in 300 500 1000; do
  run "address space of $mb MB" 71 \
    "brakkafell: out of memory (the address space is limited to $mb MB: ulimit -v)" \
    "--as=$((mb * 1024 * 1024))"
done
for n in 4 5; do
  run "$n file descriptors" 1 \
    "Window system error: the game ran out of file descriptors (at most $n open: ulimit -n)" \
    "--nofile=$n"
done
[ "$failed" = 0 ]

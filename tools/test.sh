#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything under the
# sanitizers and runs every test: unit, drawing (headless GL), sound (ALSA's
# file and null devices and private PulseAudio and PipeWire servers), fuzzing
# and the end-to-end runs of the game under Xvfb. Then the whole tree is built
# with gcc as well (a warning only gcc gives fails too) and the sound tests run
# under ThreadSanitizer. Its last line says whether the whole run passed and
# how many tests each of the three legs ran; its status is non-zero on any
# failure.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The closing line comes from this trap, whatever step stopped the run; the
# script's status stays that of the run.
logs=$(mktemp -d)
stage="installing the packages"
legs=()
failed_legs=0
closing_line() {
  local status=$? counts
  rm -rf "$logs"
  counts=$(IFS=';'; echo "${legs[*]:-no tests run}" | sed 's/;/, /g')
  if [ "$status" -eq 0 ] && [ "$failed_legs" -eq 0 ]; then
    echo "The whole run passed: $counts."
  else
    [ "$status" -ne 0 ] || status=1
    echo "The run FAILED ($stage): $counts."
  fi
  exit "$status"
}
trap closing_line EXIT
# One leg of tests: its output shown and kept, its count taken from CTest's
# closing line ("... N tests failed out of M").
leg() {
  local name=$1 preset=$2 rc=0 line total failed
  stage="tests"
  ctest --preset "$preset" -j"$(nproc)" 2>&1 | tee "$logs/$preset" || rc=$?
  line=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$logs/$preset" | tail -n1 || true)
  if [ -n "$line" ]; then
    failed=${line%% *}
    total=${line##* }
    if [ "$failed" -eq 0 ] && [ "$rc" -eq 0 ]; then
      legs+=("$total $name")
    else
      legs+=("$total $name ($failed failed)")
    fi
  else
    legs+=("$name: no count (status $rc)")
  fi
  [ "$rc" -eq 0 ] || failed_legs=$((failed_legs + 1))
}
source "$root/tools/lib/packages.sh"
brakkafell_ensure_packages "${BRAKKAFELL_BUILD_PACKAGES[@]}" "${BRAKKAFELL_TEST_PACKAGES[@]}"
cd "$root"
# Every C and C++ file of ours as .clang-format wants it (build folders aside).
stage="the format check"
find src tests bench tools packaging \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 |
  xargs -0 clang-format --dry-run -Werror
stage="fetching PipeWire's ALSA plugin"
brakkafell_fetch_pipewire_alsa "$root/build/test/pipewire-alsa"
stage="the sanitizer build"
cmake --preset test >/dev/null
cmake --build --preset test -j"$(nproc)"
stage="the gcc build"
cmake --preset gcc >/dev/null
cmake --build --preset gcc -j"$(nproc)"
stage="the ThreadSanitizer build"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j"$(nproc)"
# Every leg runs even after one fails, so that the closing line counts all.
leg "tests in the sanitizer suite" test
leg "gcc unit tests" gcc-unit
leg "ThreadSanitizer tests" tsan
[ "$failed_legs" -eq 0 ]

#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything under the
# sanitizers and runs every test: unit, drawing (headless GL), sound (ALSA's
# file and null devices and private PulseAudio and PipeWire servers), fuzzing
# and the end-to-end runs of the game under Xvfb. Then the whole tree is built
# with gcc as well (a warning only gcc gives fails too) and the sound tests run
# under ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/lib/packages.sh"
brakkafell_ensure_packages "${BRAKKAFELL_BUILD_PACKAGES[@]}" "${BRAKKAFELL_TEST_PACKAGES[@]}"
cd "$root"
# Every C and C++ file of ours as .clang-format wants it (build folders aside).
find src tests bench tools packaging \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 |
  xargs -0 clang-format --dry-run -Werror
brakkafell_fetch_pipewire_alsa "$root/build/test/pipewire-alsa"
cmake --preset test >/dev/null
cmake --build --preset test -j"$(nproc)"
cmake --preset gcc >/dev/null
cmake --build --preset gcc -j"$(nproc)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j"$(nproc)"
ctest --preset test -j"$(nproc)"
ctest --preset gcc-unit -j"$(nproc)"
ctest --preset tsan -j"$(nproc)"

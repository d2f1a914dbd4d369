#!/usr/bin/env bash
# Installs what is missing, builds everything under the sanitizers and runs
# every test: unit, drawing (headless GL), sound (ALSA's file and null devices
# and private PulseAudio and PipeWire servers), fuzzing and the end-to-end
# runs of the game under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/packages.sh"
brakkafell_ensure_packages "${BRAKKAFELL_BUILD_PACKAGES[@]}" "${BRAKKAFELL_TEST_PACKAGES[@]}"
cd "$root"
brakkafell_fetch_pipewire_alsa "$root/build/test/pipewire-alsa"
cmake --preset test >/dev/null
cmake --build --preset test -j"$(nproc)"
ctest --preset test -j"$(nproc)"

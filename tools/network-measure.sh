#!/usr/bin/env bash
# Play across machines measured: the delay from a key on a joiner to its
# performing on the host, the other joiner and the pressing joiner (one
# machine; three over loopback; three in network namespaces, both joiners
# 200 +- 50 ms from the host, or the other beside it), and the bytes computer
# matches of two and three machines send against their recording. Builds the
# sanitizer tree's game (the one the tests run) and the program, then presses
# the key the given number of times (10 by default) in each way; then the
# bytes; then the host's frame time and processor time a frame with seven
# joiners watching against one machine's, over as many slots of 2 s. One part
# alone: keys, bytes or frames after the number; after that, the game the
# frames are counted on (build/release/brakkafell, say) instead of the
# sanitizer build's. Needs root (the namespaces).
# idle-host instead of a part: the frames with nobody joined (the host's cost
# with no one to serve).
# Usage: bash tools/network-measure.sh [presses [keys|bytes|frames|idle-host [GAME]]]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/lib/packages.sh"
brakkafell_ensure_packages "${BRAKKAFELL_BUILD_PACKAGES[@]}" "${BRAKKAFELL_TEST_PACKAGES[@]}"
cd "$root"
cmake --preset test >/dev/null
cmake --build --preset test -j"$(nproc)" --target brakkafell_network_measure >/dev/null
"$root/build/test/brakkafell_network_measure" "$@"

#!/usr/bin/env bash
# Renders the game's icon, packaging/icons/brakkafell.svg (drawn by hand), to
# the PNG sizes the desktop menus use: packaging/icons/NxN/brakkafell.png, or
# under another folder when one is given (the tests compare the two). The
# same SVG and renderer give the same bytes.
# Usage: bash tools/icons.sh [folder]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/lib/packages.sh"
brakkafell_ensure_packages librsvg2-bin
icons="$root/packaging/icons"
out=$(realpath -m "${1:-$icons}")
for size in 48 128 256; do
  mkdir -p "$out/${size}x${size}"
  rsvg-convert --width "$size" --height "$size" "$icons/brakkafell.svg" \
    --output "$out/${size}x${size}/brakkafell.png"
  echo "$out/${size}x${size}/brakkafell.png"
done

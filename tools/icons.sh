#!/usr/bin/env bash
# Renders the game's icon, packaging/icons/brakkafell.svg (drawn by hand), to
# the PNG sizes the desktop menus use, next to it: packaging/icons/NxN/.
# The same SVG and renderer give the same bytes.
# Usage: bash tools/icons.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/packages.sh"
brakkafell_ensure_packages librsvg2-bin
icons="$root/packaging/icons"
for size in 48 128 256; do
  mkdir -p "$icons/${size}x${size}"
  rsvg-convert --width "$size" --height "$size" "$icons/brakkafell.svg" \
    --output "$icons/${size}x${size}/brakkafell.png"
  echo "$icons/${size}x${size}/brakkafell.png"
done

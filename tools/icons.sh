#!/usr/bin/env bash
# Renders the game's icon, packaging/icons/brakkafell.svg (drawn by hand), to
# the PNG sizes the desktop menus use: packaging/icons/NxN/brakkafell.png, and
# the 48 x 48 one once more as raw RGBA bytes, 48x48/brakkafell.rgba, which
# the game embeds as its window's icon; or under another folder when one is
# given (the tests compare the two). The same SVG and renderers give the same
# bytes.
# Usage: bash tools/icons.sh [folder]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/lib/packages.sh"
brakkafell_ensure_packages librsvg2-bin imagemagick
icons="$root/packaging/icons"
out=$(realpath -m "${1:-$icons}")
for size in 48 128 256; do
  mkdir -p "$out/${size}x${size}"
  rsvg-convert --width "$size" --height "$size" "$icons/brakkafell.svg" \
    --output "$out/${size}x${size}/brakkafell.png"
  echo "$out/${size}x${size}/brakkafell.png"
done
convert "$out/48x48/brakkafell.png" -depth 8 "RGBA:$out/48x48/brakkafell.rgba"
echo "$out/48x48/brakkafell.rgba"

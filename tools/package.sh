#!/usr/bin/env bash
# Builds the optimised game with Debian's hardening flags and packs it as
# brakkafell_VERSION_ARCH.deb (cpack -G DEB), whose Depends dpkg-shlibdeps
# computes from the libraries the game links. Prints the package's path.
# Usage: bash tools/package.sh [build folder]   (default build/package)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/lib/packages.sh"
brakkafell_ensure_packages "${BRAKKAFELL_BUILD_PACKAGES[@]}" "${BRAKKAFELL_PACKAGE_PACKAGES[@]}"
build=$(realpath -m "${1:-$root/build/package}")
cd "$root"
# Debian's full hardening, as its own packages of games get.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags=(
  "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
)
log="$build.log"
mkdir -p "$(dirname "$log")"
if ! { cmake --preset package -B "$build" "${flags[@]}" &&
  cmake --build "$build" -j"$(nproc)" &&
  (cd "$build" && cpack -G DEB); } >"$log" 2>&1; then
  cat "$log"
  echo "Making the package failed; the log above is also in $log."
  exit 1
fi
ls "$build"/brakkafell_*.deb

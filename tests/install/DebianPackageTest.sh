#!/usr/bin/env bash
# Makes the Debian package as tools/package.sh does, in its own build folder,
# and looks at it: its fields and computed Depends, that it holds exactly what
# `cmake --install` of the same build installs, that nothing in it names the
# build or the source tree, and what lintian says.
# Usage: DebianPackageTest.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$1
build=$2
fail() {
  echo "FAILED: $*"
  exit 1
}

deb=$(bash "$source/tools/package.sh" "$build")
[ "$deb" = "$build/brakkafell_1.0.0_amd64.deb" ] || fail "package made as '$deb'"

# The control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = brakkafell ] || fail "Package: $(field Package)"
[ "$(field Version)" = 1.0.0 ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^The\ Brakkafell\ developers\ \<[^@\>]+@[^@\>]+\>$ ]] ||
  fail "Maintainer: $(field Maintainer)"
[[ "$(field Description)" == "turn-based 3D artillery game for two to eight players"$'\n'* ]] ||
  fail "Description: $(field Description)"
# Depends as dpkg-shlibdeps computes it from the game's libraries: each one
# the game links, with the version its symbols need; and the display's font.
depends=$(field Depends)
echo "Depends: $depends"
for library in 'libglut3\.12 \(>= [0-9.]+\)' 'libglu1-mesa \| libglu1' 'libopengl0' 'libglx0' \
  'libasound2 \(>= [0-9.]+\)' 'libx11-6' 'libc6 \(>= [0-9.]+\)' 'libstdc\+\+6 \(>= [0-9.]+\)' \
  'libfreetype6 \(>= [0-9.]+\)' 'libfontconfig1 \(>= [0-9.]+\)' 'fonts-dejavu-core'; do
  [[ ", $depends," =~ ,\ $library, ]] || fail "Depends lacks $library"
done

# Exactly the installed tree, under /usr, with the copyright where Debian
# wants it.
listing=$(mktemp -d)
trap 'rm -rf "$listing"' EXIT
DESTDIR="$listing/stage" cmake --install "$build" --prefix /usr >/dev/null
(cd "$listing/stage" && find . -type f | sort) >"$listing/installed"
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$listing/packed"
diff -u "$listing/installed" "$listing/packed" || fail "the package's files differ from the install"
grep -qx './usr/share/doc/brakkafell/copyright' "$listing/packed" || fail "no copyright file"
[ "$(wc -l <"$listing/packed")" -eq 14 ] || fail "$(wc -l <"$listing/packed") files packed"

# Nothing in it names the folders it was made in: the game runs from wherever
# the package puts it.
mkdir "$listing/unpacked"
dpkg-deb --extract "$deb" "$listing/unpacked"
for tree in "$source" "$build"; do
  if grep -rlaF -- "$tree" "$listing/unpacked"; then
    fail "files above name $tree"
  fi
done
gzip -dc "$listing/unpacked/usr/share/man/man6/brakkafell.6.gz" | grep -q '^\.TH BRAKKAFELL "6"' ||
  fail "no manual page in section 6"
"$listing/unpacked/usr/games/brakkafell" --version | grep -qx 'brakkafell 1.0.0' ||
  fail "the packed command does not answer --version"

# Lintian: no errors and no warnings; of the notes, only the one accepted:
# the .comment section (the compilers' names) left by strip without
# arguments, which is what CPack calls.
report=$(lintian --display-info --pedantic "$deb" 2>&1 | grep -v '^running with root privileges' || true)
echo "lintian:"
echo "$report"
accepted='I: brakkafell: binary-has-unneeded-section .comment [usr/lib/games/brakkafell/brakkafell]'
[ "$report" = "$accepted" ] || fail "lintian reports more than the accepted note"
echo "The package is as it should be."

# Sourced by the set-up scripts: installs the Debian packages that are missing.
# Works as root and as a normal user (sudo only when something is missing).

brakkafell_ensure_packages() {
  local missing=() package status
  for package in "$@"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    --no-install-recommends "${missing[@]}" </dev/null
}

# PipeWire's own ALSA plugin, for the sound-server tests. Its package
# (pipewire-alsa) cannot be installed beside PulseAudio's, so only the plugin
# is taken from it, into the build tree: brakkafell_fetch_pipewire_alsa DIR.
brakkafell_fetch_pipewire_alsa() {
  local dir=$1 work plugin
  [ -s "$dir/libasound_module_pcm_pipewire.so" ] && return 0
  mkdir -p "$dir"
  work=$(mktemp -d)
  (cd "$work" && apt-get download -q pipewire-alsa >/dev/null 2>&1) ||
    { rm -rf "$work"; echo "could not download pipewire-alsa" >&2; return 1; }
  dpkg-deb -x "$work"/pipewire-alsa_*.deb "$work/tree"
  plugin=$(find "$work/tree" -name libasound_module_pcm_pipewire.so | head -n1)
  [ -n "$plugin" ] || { rm -rf "$work"; echo "pipewire-alsa has no pcm plugin" >&2; return 1; }
  cp "$plugin" "$dir/"
  rm -rf "$work"
}

# What building and running the game needs.
BRAKKAFELL_BUILD_PACKAGES=(
  cmake make g++ pkg-config
  freeglut3-dev libglu1-mesa-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libasound2-dev libx11-dev help2man
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libasio-dev
)
# What making the Debian package needs besides.
BRAKKAFELL_PACKAGE_PACKAGES=(dpkg-dev file)
# What the tests need besides: the sanitizers and the fuzzer, the format
# check, the test and benchmark libraries, a virtual X server with a window
# manager (openbox) and tools to drive and see it, dex to start the menu entry
# as a desktop does, and
# the desktop sound servers with ALSA's pulse plugin (pipewire-alsa's plugin
# comes through brakkafell_fetch_pipewire_alsa), the tools that check the
# installed game, its package and its icons, and the network namespaces'
# slow, lossy or broken links (a hub, a delaying filter, nftables).
BRAKKAFELL_TEST_PACKAGES=(
  clang libclang-rt-14-dev clang-format libgtest-dev libbenchmark-dev
  xvfb xauth xdotool x11-apps x11-utils imagemagick openbox dex
  pulseaudio pulseaudio-utils libasound2-plugins
  pipewire pipewire-bin pipewire-pulse wireplumber dbus
  "${BRAKKAFELL_PACKAGE_PACKAGES[@]}" desktop-file-utils appstream man-db groff-base lintian
  librsvg2-bin
  iproute2 vde-switch vde-wirefilter nftables
)

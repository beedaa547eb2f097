#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when some are missing.
#   scripts/deps.sh          the desktop game, its tests and benchmarks
#   scripts/deps.sh --web    and the web version's: emscripten, chromium for its browser test,
#                            and a deb-src entry so that scripts/web.sh can fetch the libraries'
#                            source packages
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libbullet-dev librecast-dev nlohmann-json3-dev libsdl2-dev
  libsdl2-mixer-dev libepoxy-dev libstb-dev fonts-dejavu-core libcli11-dev libgtest-dev libgmock-dev
  libbenchmark-dev xvfb xauth python3 desktop-file-utils appstream help2man ccache)
web=0
[ "${1:-}" = "--web" ] && web=1
[ $web -eq 1 ] && packages+=(emscripten chromium dpkg-dev)
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
# The source packages come from the same archive as the binary ones.
added_sources=0
if [ $web -eq 1 ] && ! grep -rqs '^\(Types: *deb-src\|deb-src \)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "Adding a deb-src entry for the archive the packages come from"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types: *deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      as_root tee /etc/apt/sources.list.d/spinnercity-src.sources >/dev/null
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | as_root tee /etc/apt/sources.list.d/spinnercity-src.list >/dev/null
  fi
  added_sources=1
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ $added_sources -eq 0 ] && exit 0
[ "$(id -u)" -eq 0 ] || echo "(not root: using sudo)"
as_root apt-get update -qq
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}"
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"

#!/usr/bin/env bash
# The game for the browser: WebAssembly and WebGL2 through Debian's emscripten.
#
#   scripts/web.sh          build the libraries (once, cached under build/web-deps) and the game
#                           into build/web
#   scripts/web.sh serve [PORT]
#                           serve build/web on localhost (default port 8080) with the headers
#                           the page needs
#   scripts/web.sh test     build, then play the page in headless chromium (tests/web)
#
# Emscripten's own ports download their sources at build time, which cannot work offline, so
# SDL2, SDL2_mixer, Bullet and Recast/Detour are built here from Debian's source packages
# (`apt-get source`, which needs a deb-src entry: scripts/deps.sh --web adds one).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# Debian's emscripten finds acorn and the other node modules it needs here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
jobs="${WEB_JOBS:-$(nproc)}"
[ "$jobs" -gt 8 ] && jobs=8
deps="$root/build/web-deps"
prefix="$deps/prefix"

cmd="${1:-build}"
if [ "$cmd" = serve ]; then
  exec python3 "$root/scripts/web_serve.py" "$root/build/web" "${2:-8080}"
fi

command -v emcmake >/dev/null || { echo "web.sh: emscripten is missing (scripts/deps.sh --web installs it)" >&2; exit 1; }
mkdir -p "$deps/src" "$prefix"

# The Debian source package $1 unpacked under build/web-deps/src, its folder printed.
source_of() {
  local pkg="$1" dir
  dir=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$2-[0-9]*" | head -n1)
  if [ -z "$dir" ]; then
    (cd "$deps/src" && apt-get source -qq "$pkg" >/dev/null 2>"$deps/src/$pkg.log") || {
      echo "web.sh: apt-get source $pkg failed (is there a deb-src entry? scripts/deps.sh --web adds one)" >&2
      cat "$deps/src/$pkg.log" >&2
      exit 1
    }
    dir=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$2-[0-9]*" | head -n1)
  fi
  echo "$dir"
}

# Builds and installs one library into the prefix unless it is there already. The stamp names
# the flags it was built with, so a change of flags builds it again.
build_lib() {
  local name="$1" src="$2"
  shift 2
  local stamp="$prefix/.$name.stamp" want="$*"
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && return 0
  echo "web.sh: building $name from $(basename "$src")"
  rm -rf "$deps/build-$name"
  emcmake cmake -S "$src" -B "$deps/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$deps/build-$name.log" 2>&1 &&
    cmake --build "$deps/build-$name" -j "$jobs" >>"$deps/build-$name.log" 2>&1 &&
    cmake --install "$deps/build-$name" >>"$deps/build-$name.log" 2>&1 || {
      echo "web.sh: $name failed to build; the end of $deps/build-$name.log:" >&2
      tail -n 40 "$deps/build-$name.log" >&2
      exit 1
    }
  echo "$want" >"$stamp"
}

sdl=$(source_of libsdl2 libsdl2)
build_lib sdl2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
mixer=$(source_of libsdl2-mixer libsdl2-mixer)
# The game's sounds are made from recipes or plain WAV files: none of the decoders is needed.
build_lib sdl2_mixer "$mixer" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_INSTALL=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2"
bullet=$(source_of bullet bullet)
build_lib bullet "$bullet" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
  -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
  -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON -DUSE_DOUBLE_PRECISION=OFF
recast=$(source_of recastnavigation recastnavigation)
build_lib recast "$recast" -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF

# The header-only libraries are Debian's own, seen through a folder of their own so that the
# rest of /usr/include stays out of a WebAssembly build.
mkdir -p "$deps/include"
for h in nlohmann CLI stb; do
  [ -e "$deps/include/$h" ] || ln -s "/usr/include/$h" "$deps/include/$h"
done

cmake --preset web -DSC_WEB_PREFIX="$prefix" >/dev/null
cmake --build --preset web -j "$jobs"

if [ "$cmd" = test ]; then
  exec python3 "$root/tests/web/browser_test.py" "$root/build/web"
fi

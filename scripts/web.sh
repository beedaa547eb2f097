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

# Builds and installs one library into a prefix unless it is there already. The stamp names the
# flags it was built with, so a change of flags builds it again; the build folder goes once the
# library is installed.
build_lib() {
  local name="$1" src="$2" into="$3"
  shift 3
  local stamp="$into/.$name.stamp" want="$*" work="$deps/build-$name-$(basename "$into")"
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && return 0
  echo "web.sh: building $name from $(basename "$src") into $(basename "$into")"
  rm -rf "$work"
  emcmake cmake -S "$src" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$into" -DCMAKE_PREFIX_PATH="$into" -DCMAKE_FIND_ROOT_PATH="$into" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work.log" 2>&1 &&
    cmake --build "$work" -j "$jobs" >>"$work.log" 2>&1 &&
    cmake --install "$work" >>"$work.log" 2>&1 || {
      echo "web.sh: $name failed to build; the end of $work.log:" >&2
      tail -n 40 "$work.log" >&2
      exit 1
    }
  rm -rf "$work"
  echo "$want" >"$stamp"
}

# Every library into a prefix: $1 the prefix, $2 the compiler flags, $3 ON for SDL's threads.
build_libs() {
  local into="$1" flags="$2" threads="$3"
  local common=()
  [ -n "$flags" ] && common=(-DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags")
  mkdir -p "$into"
  build_lib sdl2 "$sdl" "$into" "${common[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_PTHREADS="$threads" -DSDL_THREADS="$threads"
  # The game's sounds are made from recipes or plain WAV files: none of the decoders is needed.
  build_lib sdl2_mixer "$mixer" "$into" "${common[@]}" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_INSTALL=ON \
    -DSDL2_DIR="$into/lib/cmake/SDL2"
  build_lib bullet "$bullet" "$into" "${common[@]}" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF \
    -DBUILD_CLSOCKET=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON -DUSE_DOUBLE_PRECISION=OFF
  build_lib recast "$recast" "$into" "${common[@]}" -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
    -DRECASTNAVIGATION_EXAMPLES=OFF
}

sdl=$(source_of libsdl2 libsdl2)
mixer=$(source_of libsdl2-mixer libsdl2-mixer)
bullet=$(source_of bullet bullet)
recast=$(source_of recastnavigation recastnavigation)
build_libs "$prefix" "" OFF
# The threaded game needs every library compiled for shared memory too. WEB_THREADS=0 leaves it
# out (the page then always runs the single-threaded game).
threads="${WEB_THREADS:-1}"
[ "$threads" = 1 ] && build_libs "$prefix-mt" "-pthread" ON

# The header-only libraries are Debian's own, seen through a folder of their own so that the
# rest of /usr/include stays out of a WebAssembly build.
mkdir -p "$deps/include"
for h in nlohmann CLI stb; do
  [ -e "$deps/include/$h" ] || ln -s "/usr/include/$h" "$deps/include/$h"
done

threads_flag=OFF
[ "$threads" = 1 ] && threads_flag=ON
cmake --preset web -DSC_WEB_PREFIX="$prefix" -DSC_WEB_THREADS=$threads_flag >/dev/null
cmake --build --preset web -j "$jobs"

if [ "$cmd" = test ]; then
  exec python3 "$root/tests/web/browser_test.py" "$root/build/web"
fi

#!/usr/bin/env bash
# Builds the game and plays it: a window where there is a display, the autoplay demo where not.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# The player's build: the game alone, no tests or benchmarks, and no path of this tree inside it,
# so it is told where the content is.
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/spinnercity --content "$PWD/content" "$@"
else
  echo "No display here: running the headless autoplay demo."
  exec build/release/spinnercity --content "$PWD/content" --headless --autoplay --frames 20000 "$@"
fi

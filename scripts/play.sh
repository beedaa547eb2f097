#!/usr/bin/env bash
# Builds the game and plays it: a window where there is a display, the autoplay demo where not.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/spinnercity "$@"
else
  echo "No display here: running the headless autoplay demo."
  exec build/release/spinnercity --headless --autoplay --frames 20000 "$@"
fi

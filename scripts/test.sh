#!/usr/bin/env bash
# Builds everything with the sanitizers on, builds the release preset, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
# The player's build must build too. It keeps warnings as warnings for players on other
# compilers; CI holds it to the same standard as dev.
werror=OFF
[ -n "${CI:-}" ] && werror=ON
# The benchmarks' preset builds the player's game (the release preset's sources and flags) and
# the benchmarks beside it.
cmake --preset bench -DSC_WERROR=$werror >/dev/null
cmake --build --preset bench -j "$jobs"
ctest --preset dev -j "$jobs"
# The file readers under the fuzzer for a minute, in CI where clang is on the machine.
if [ -n "${CI:-}" ] && command -v clang++ >/dev/null; then
  FUZZ_JOBS=$jobs fuzz/run.sh 60
fi
# The web version: built by emscripten from the same sources and played in headless chromium
# (tests/web/browser_test.py). SC_WEB=0 leaves it out.
if [ "${SC_WEB:-1}" = 1 ]; then
  scripts/deps.sh --web
  WEB_JOBS=$jobs scripts/web.sh test
fi

#!/usr/bin/env bash
# Fuzzes every file reader of the game for SECONDS (default 60), seeded with the shipped content.
# Needs clang with libFuzzer (Debian's clang). Builds into build/fuzz; findings land in
# build/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
clangxx=$(command -v clang++ || true)
if [ -z "$clangxx" ]; then
  echo "fuzz/run.sh: clang++ is not installed; nothing fuzzed" >&2
  exit 0
fi
jobs=${FUZZ_JOBS:-$(nproc)}
cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER="$clangxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSC_FUZZ=ON -DSC_TESTS=OFF -DSC_BENCH=OFF -DSC_DESKTOP=OFF -DSC_WERROR=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target fuzz_readers
# The seeds: every shipped file, behind the byte that picks its reader.
seeds=build/fuzz/seeds
rm -rf "$seeds"
mkdir -p "$seeds" build/fuzz/corpus build/fuzz/findings
seed() {  # reader-byte file
  local out="$seeds/$1-$(basename "$(dirname "$2")")-$(basename "$2")"
  printf "\\x$(printf %02x "$1")" >"$out"
  cat "$2" >>"$out"
}
for f in content/scenes/*.json; do seed 0 "$f"; done
for f in content/templates/*.json; do seed 1 "$f"; done
for f in content/animators/*.json; do seed 2 "$f"; done
for f in content/sounds/*.json; do seed 3 "$f"; done
seed 4 content/layers.json
printf '\x05{"savedlevel": "Level3", "sound": 1, "RateUs": "no", "bindings.key.jump": "space", "window.width": 1280}' >"$seeds/5-store.json"
for f in content/figures/*.json; do seed 6 "$f"; done
for f in content/animators/poses/*.json; do seed 7 "$f"; done
# A WAV of a few 16-bit samples, and a mapping line as SDL's own database writes them.
printf '\x08RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\x08\0\0\0\0\x10\0\xf0\xff\x7f\0\x80' >"$seeds/8-tone.wav"
printf '\x09# mine\n03000000de2800000112000001000000,Pad,a:b0,b:b1,leftx:a0,lefty:a1,platform:Linux,\n' >"$seeds/9-gamecontrollerdb.txt"
# Inputs as large as a level file; anything slower than a few seconds is a hang.
ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 \
  build/fuzz/fuzz_readers build/fuzz/corpus "$seeds" -max_total_time="$seconds" -max_len=131072 -timeout=10 \
  -rss_limit_mb=4096 -artifact_prefix=build/fuzz/findings/ -print_final_stats=1

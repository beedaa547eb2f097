#!/usr/bin/env bash
# The window opens at --window's size, fills the screen with --fullscreen, and opens next time
# at the size it was left with.
set -euo pipefail
game=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }
size() { python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(24); print('%dx%d' % struct.unpack('>II', d[16:24]))" "$1"; }
run() { xvfb-run -a -s "-screen 0 1280x720x24" "$game" --scene MainMenu --frames 5 --fixed-frames --data-dir "$work/data" "$@"; }
run --window 800x600 --screenshot "$work/a.png"
[ "$(size "$work/a.png")" = 800x600 ] || fail "--window 800x600 gave $(size "$work/a.png")"
run --screenshot "$work/b.png"
[ "$(size "$work/b.png")" = 800x600 ] || fail "the next run did not open at the size left: $(size "$work/b.png")"
run --window 640x480 --fullscreen --screenshot "$work/c.png"
[ "$(size "$work/c.png")" = 1280x720 ] || fail "--fullscreen gave $(size "$work/c.png")"
grep -q '"settings.fullscreen"' "$work/data/preferences.json" && fail "--fullscreen was stored"
"$game" --window 12x7 --headless --frames 1 2>/dev/null && fail "a window of 12x7 was accepted"
echo "window options hold"

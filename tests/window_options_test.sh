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
cat "$work/data/"*.json | grep -q '"settings.fullscreen"' && fail "--fullscreen was stored"
# A stored size past any display and a place off every display (a monitor since unplugged) open
# on the display there is, and are stored so.
python3 - "$work/data/settings.json" <<'PY'
import json, sys
p = json.load(open(sys.argv[1]))
p.update({"window.width": 2147483647, "window.height": 2147483647, "window.x": 100000, "window.y": -100000})
json.dump(p, open(sys.argv[1], "w"))
PY
run --screenshot "$work/d.png"
[ "$(size "$work/d.png")" = 1280x720 ] || fail "a stored size of 2147483647 gave $(size "$work/d.png")"
python3 - "$work/data/settings.json" <<'PY' || fail "the stored place is off the display"
import json, sys
p = json.load(open(sys.argv[1]))
x, y, w, h = (p["window." + k] for k in ("x", "y", "width", "height"))
assert w <= 1280 and h <= 720 and min(x + w, 1280) - max(x, 0) >= 200 and min(y + h, 720) - max(y, 0) >= 200, p
PY
"$game" --window 12x7 --headless --frames 1 2>/dev/null && fail "a window of 12x7 was accepted"
echo "window options hold"

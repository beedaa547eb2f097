#!/bin/sh
# Writes PNGs of every screen and of each level at the moments they are named for (the start
# with its task, a punch landing on an enemy, a Spinner throw, flight in the air, the pause menu,
# a loss and a win) from scripted input in the window under a virtual display, the menus and
# Level1 also in four window shapes, and a contact sheet of them all (contact-sheet.png).
#
#   scripts/screenshots.sh [OUT_DIR] [LEVELS...]     default: build/screenshots, Level1 .. Level10
#
# SC_BIN picks the executable (default: build/release/spinnercity, else build/dev/spinnercity);
# SC_QUICK=1 leaves out the wins and losses (the slow part), two of the shapes and the other
# levels' moments. scripts/check_screenshots.py OUT_DIR then fails on a blank one.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${1:-$ROOT/build/screenshots}
[ $# -gt 0 ] && shift
LEVELS=${*:-"Level1 Level2 Level3 Level4 Level5 Level6 Level7 Level8 Level9 Level10"}
BIN=${SC_BIN:-}
if [ -z "$BIN" ]; then
    if [ -x "$ROOT/build/release/spinnercity" ]; then BIN=$ROOT/build/release/spinnercity; else BIN=$ROOT/build/dev/spinnercity; fi
fi
mkdir -p "$OUT"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# window NAME W H SCENE FRAMES [SCRIPT] [more flags]: one run; its last frame goes to NAME.png.
window() {
    name=$1 w=$2 h=$3 scene=$4 frames=$5
    shift 5
    script=${1:-}
    [ $# -gt 0 ] && shift
    data="$WORK/data-$name"
    rm -rf "$data"
    set -- --content "$ROOT/content" --scene "$scene" --frames "$frames" --fixed-frames --data-dir "$data" \
        --window-width "$w" --window-height "$h" --screenshot "$OUT/$name.png" "$@"
    [ -n "$script" ] && set -- "$@" --input "$script"
    xvfb-run -a -s "-screen 0 ${w}x${h}x24" "$BIN" "$@" >"$WORK/$name.log" 2>&1 ||
        { echo "failed: $name (see below)"; tail -5 "$WORK/$name.log"; return 1; }
    echo "wrote $OUT/$name.png"
}

# The frame of the first blow that lands with a hit (not magic), as the bot plays the level
# headless: the same seed and frame time play the same game in the window.
first_hit() {
    "$BIN" --headless --scene "$1" --autoplay --frames 6000 --data-dir "$WORK/hit-$1" --trace "$WORK/hit-$1.jsonl" \
        >/dev/null 2>&1 || true
    sed -n 's/^{"frame":\([0-9]*\),.*"clip":"hit".*/\1/p' "$WORK/hit-$1.jsonl" | head -1
}

# The menus, each in four shapes.
cat >"$WORK/menu.in" <<IN
30 shot $OUT/MainMenu-prompts.png
40 click /Canvas/PrivacyPanel/Accept
50 click /Canvas/RateUs/Later
IN
cat >"$WORK/exit.in" <<IN
10 click /Canvas/PrivacyPanel/Accept
12 click /Canvas/RateUs/Later
20 key Escape down
22 key Escape up
IN
SHAPES="1280x720 800x600 1680x720 720x1280"
[ "${SC_QUICK:-0}" = 1 ] && SHAPES="1280x720 720x1280"
for shape in $SHAPES; do
    w=${shape%x*} h=${shape#*x}
    window "MainMenu-$shape" "$w" "$h" MainMenu 70 "$WORK/menu.in"
    window "Level_selection-$shape" "$w" "$h" Level_selection 20
    window "Level1-$shape" "$w" "$h" Level1 20
done
window MainMenu-exit 1280 720 MainMenu 40 "$WORK/exit.in"
window GamePromo 1280 720 GamePromo 20
window LoadingLevel 1280 720 LoadingLevel 20

for level in $LEVELS; do
    # Each moment is a run of its own, so that one (a lock-on's slow motion) never spills into
    # the next. The start, with the task panel telling what the level asks.
    window "$level-start" 1280 720 "$level" 6
    # A Spinner thrown.
    printf '10 click /Canvas/TaskPanel/Close\n30 click /Canvas/Controls/SpinnerButton\n' >"$WORK/$level-spinner.in"
    window "$level-spinner" 1280 720 "$level" 44 "$WORK/$level-spinner.in"
    # Flight: a jump, take-off while in the air, a climb and then on ahead, high over the street.
    cat >"$WORK/$level-flight.in" <<IN
10 click /Canvas/TaskPanel/Close
20 click /Canvas/Controls/JumpButton
30 click /Canvas/Controls/FlyButton
40 key r down
130 key r up
132 axis Vertical 1
IN
    window "$level-flight" 1280 720 "$level" 170 "$WORK/$level-flight.in"
    # The pause menu.
    printf '10 click /Canvas/TaskPanel/Close\n20 click /Canvas/PauseButton\n' >"$WORK/$level-pause.in"
    window "$level-pause" 1280 720 "$level" 30 "$WORK/$level-pause.in"
    [ "${SC_QUICK:-0}" = 1 ] && break
    # A punch landing: the bot plays the level and the picture is the frame its first blow hits.
    hit=$(first_hit "$level")
    if [ -n "$hit" ]; then
        echo "$hit shot $OUT/$level-punch.png" >"$WORK/$level-punch.in"
        window "$level-punch" 1280 720 "$level" $((hit + 2)) "$WORK/$level-punch.in" --autoplay
    fi
    # A loss: the task read, the hero stands still until the clock runs out (or the enemies beat
    # him), half a second a frame.
    printf '10 click /Canvas/TaskPanel/Close\n12 dt 0.5\n' >"$WORK/$level-lose.in"
    window "$level-lose" 1280 720 "$level" 720 "$WORK/$level-lose.in"
    # A win: the autoplay bot plays the level; the run ends on its panel.
    window "$level-win" 1280 720 "$level" 40000 "" --autoplay
done
python3 "$ROOT/scripts/contact_sheet.py" "$OUT/contact-sheet.png" "$OUT"

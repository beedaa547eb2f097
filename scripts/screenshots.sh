#!/bin/sh
# Writes PNGs of every screen and of each level at fixed moments (the start, a punch, a Spinner
# throw, flight, the pause menu, a win and a loss) from scripted input, in the window under a
# virtual display; the menus and Level1 also in four window shapes.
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
    set -- --scene "$scene" --frames "$frames" --fixed-frames --data-dir "$data" \
        --window-width "$w" --window-height "$h" --screenshot "$OUT/$name.png" "$@"
    [ -n "$script" ] && set -- "$@" --input "$script"
    xvfb-run -a -s "-screen 0 ${w}x${h}x24" "$BIN" "$@" >"$WORK/$name.log" 2>&1 ||
        { echo "failed: $name (see below)"; tail -5 "$WORK/$name.log"; return 1; }
    echo "wrote $OUT/$name.png"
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
    # The moments of play, one run: the task, running, a punch, a throw, take-off, the pause menu.
    cat >"$WORK/$level.in" <<IN
5 shot $OUT/$level-start.png
10 click /Canvas/TaskPanel/Close
12 axis Vertical 1
60 axis Vertical 0
62 click /Canvas/Controls/PunchButton
70 shot $OUT/$level-punch.png
90 click /Canvas/Controls/SpinnerButton
104 shot $OUT/$level-spinner.png
130 click /Canvas/Controls/JumpButton
142 click /Canvas/Controls/FlyButton
180 shot $OUT/$level-flight.png
190 click /Canvas/PauseButton
IN
    window "$level-pause" 1280 720 "$level" 200 "$WORK/$level.in"
    [ "${SC_QUICK:-0}" = 1 ] && break
    # A loss: the hero stands still until the clock runs out (or the enemies beat him), half a
    # second a frame.
    printf '0 dt 0.5\n' >"$WORK/$level-lose.in"
    window "$level-lose" 1280 720 "$level" 720 "$WORK/$level-lose.in"
    # A win: the autoplay bot plays the level; the run ends on its panel.
    window "$level-win" 1280 720 "$level" 40000 "" --autoplay
done

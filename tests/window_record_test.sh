#!/usr/bin/env bash
# A session played in the window (on a virtual display, at the clock's own frame times) is
# recorded, and the recording replayed headless ends where the window's session ended.
set -euo pipefail
game=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }
cat > "$work/input.txt" <<'END'
0 axis Vertical 1
40 axis Horizontal 0.6
70 key x down
80 key x up
100 click /Canvas/Controls/JumpButton
130 axis Horizontal 0
160 axis Vertical 0
END
xvfb-run -a -s "-screen 0 1280x720x24" "$game" --scene Level1 --frames 180 --data-dir "$work/window" \
  --input "$work/input.txt" --record "$work/recording.txt" --trace "$work/window.jsonl"
grep -q " dt " "$work/recording.txt" || fail "the recording holds no frame times"
"$game" --headless --scene Level1 --frames 180 --data-dir "$work/headless" --input "$work/recording.txt" \
  --trace "$work/headless.jsonl" > /dev/null
tail -1 "$work/window.jsonl" | grep -q '"event":"end"' || fail "the window's trace has no end"
diff <(tail -1 "$work/window.jsonl") <(tail -1 "$work/headless.jsonl") || fail "the replay ended elsewhere"
# The window's own size and place, kept as it closes, are not the game's.
diff <(grep -v '"key":"window\.' "$work/window.jsonl") "$work/headless.jsonl" || fail "the replay's events differ"
echo "the window's session replays headless to the same end: $(tail -1 "$work/headless.jsonl")"

# The bot steers by unit-vector maths whose results land a float step past full deflection now
# and then: its session, recorded headless, still reads back and replays, headless and in the
# window at the recording's own frame times, to the same end. Each run is a process of its own,
# as a player's is.
"$game" --headless --scene Level4 --frames 600 --autoplay --data-dir "$work/bot" \
  --record "$work/bot.txt" --trace "$work/bot.jsonl" > /dev/null
"$game" --headless --scene Level4 --frames 600 --data-dir "$work/bot-headless" --input "$work/bot.txt" \
  --trace "$work/bot-headless.jsonl" > /dev/null || fail "the bot's recording does not read back"
diff "$work/bot.jsonl" "$work/bot-headless.jsonl" || fail "the bot's headless replay differs"
xvfb-run -a -s "-screen 0 1280x720x24" "$game" --scene Level4 --frames 600 --fixed-frames \
  --data-dir "$work/bot-window" --input "$work/bot.txt" --trace "$work/bot-window.jsonl"
diff <(tail -1 "$work/bot.jsonl") <(tail -1 "$work/bot-window.jsonl") || fail "the bot's session replayed elsewhere"
diff "$work/bot.jsonl" <(grep -v '"key":"window\.' "$work/bot-window.jsonl") || fail "the bot's replay's events differ"
echo "the bot's session replays in the window to the same end: $(tail -1 "$work/bot-window.jsonl")"

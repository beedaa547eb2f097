#!/usr/bin/env bash
# The game's own log lines stay off stderr unless --verbose; the log file keeps them all, each
# with a timestamp.
set -euo pipefail
game=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }
printf '0 key x down\n20 key x up\n' > "$work/punch.txt"
run() { "$game" --headless --scene Level1 --frames 30 --data-dir "$work/data" --input "$work/punch.txt" "$@"; }
run 2> "$work/quiet.err" > /dev/null
grep -q "^Punch$" "$work/quiet.err" && fail "the game's log reached stderr without --verbose"
run --verbose 2> "$work/verbose.err" > /dev/null
grep -q "^Punch$" "$work/verbose.err" || fail "--verbose does not print the game's log"
run --log-file "$work/game.log" 2> /dev/null > /dev/null
grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3} Punch$' "$work/game.log" ||
  fail "the log file has no timestamped Punch line"
echo "logs go where they should"

#!/usr/bin/env bash
# A first run on an empty data folder: the not-found line, a fresh 201-byte
# save file and the level-start event.
set -u
SKEWER="$1"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
fail() { echo "first_run: $*" >&2; exit 1; }

"$SKEWER" --headless --sim-seconds 2 --seed 3 --data-dir "$TMP/data" 2>"$TMP/err" >"$TMP/out" ||
  fail "exited $?: $(cat "$TMP/err")"
grep -qxF "[info] Save file not found in $TMP/data/player.dat" "$TMP/err" ||
  fail "no not-found line: $(cat "$TMP/err")"
[ "$(stat -c %s "$TMP/data/player.dat")" -eq 201 ] || fail "player.dat is not 201 bytes"
grep -q '"event":"LEVEL_START_0"' "$TMP/data/analytics.jsonl" || fail "no LEVEL_START_0 event"
! grep -q '^\[warning\]' "$TMP/err" || fail "warnings on a clean first run: $(grep warning "$TMP/err")"

# A second run reads the file it wrote and does not log the not-found line again.
"$SKEWER" --headless --sim-seconds 1 --seed 3 --data-dir "$TMP/data" 2>"$TMP/err2" >/dev/null ||
  fail "second run exited $?"
! grep -q "Save file not found" "$TMP/err2" || fail "second run did not find its save file"
[ "$(grep -c LEVEL_START_0 "$TMP/data/analytics.jsonl")" -eq 2 ] || fail "second run sent no event"

# An unreadable save file is kept aside, never silently overwritten.
printf 'garbage' >"$TMP/data/player.dat"
"$SKEWER" --headless --sim-seconds 1 --seed 3 --data-dir "$TMP/data" 2>"$TMP/err3" >/dev/null ||
  fail "run with a bad save file exited $?"
[ "$(cat "$TMP/data/player.dat.bad")" = "garbage" ] || fail "the unreadable file was not kept"
echo "first_run: all checks passed"

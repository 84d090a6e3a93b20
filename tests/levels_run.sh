#!/usr/bin/env bash
# --levels without the autoplay player: nobody shoots, so every level is lost at
# the wall; the lost panel's button is pressed and the same level starts again.
set -u
SKEWER="$1"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
fail() { echo "levels_run: $*" >&2; exit 1; }

timeout 300 "$SKEWER" --headless --levels 2 --seed 2 --data-dir "$TMP" 2>"$TMP/err" >/dev/null ||
  fail "exited $?: $(tail -3 "$TMP/err")"
! grep -q "no level ended" "$TMP/err" || fail "the run hit its game-time cap instead of ending two levels"
[ "$(grep -c '"LEVEL_LOST_0"' "$TMP/analytics.jsonl")" -eq 2 ] || fail "expected two losses: $(cat "$TMP/analytics.jsonl")"
[ "$(grep -c '"LEVEL_START_0"' "$TMP/analytics.jsonl")" -eq 2 ] || fail "the lost level was not started again"
echo "levels_run: all checks passed"

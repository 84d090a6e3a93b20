#!/usr/bin/env bash
# --ads offline: every ad load fails. The game keeps playing, every failure is
# logged, and the re-requests back off (first at once, then 1 s, 2 s, ... up
# to a minute) instead of cycling without end.
set -u
SKEWER="$1"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
fail() { echo "ads_offline: $*" >&2; exit 1; }

timeout 300 "$SKEWER" --headless --autoplay --ads offline --sim-seconds 120 --seed 5 \
  --data-dir "$TMP" >"$TMP/out" 2>"$TMP/err" || fail "exited $?: $(tail -3 "$TMP/err")"
levels=$(grep -c '"result":"won"' "$TMP/out")
[ "$levels" -ge 4 ] || fail "only $levels levels won in 120 s with the ads offline"
failures=$(grep -c "HandleFailedToReceiveAd event received with message: .*could not be reached" "$TMP/err")
# Loads take 0.5 s; waits 0, 1, 2, 4, 8, 16, 32, 60 s: the 8th failure comes
# near 63.5 s and the next a minute later. Without the back-off: ~240.
[ "$failures" -ge 8 ] && [ "$failures" -le 10 ] ||
  fail "expected 8 to 10 failed loads in 120 s, saw $failures"
grep -q "\[info\] Adapter: sk.LocalAdAdapter not ready." "$TMP/err" || fail "the adapter's state was not logged"
grep -q "failed loads in a row; requesting again in 60 s" "$TMP/err" || fail "the back-off never reached its cap"
! grep -q "requesting again in 64 s" "$TMP/err" || fail "the wait grew past a minute"
! grep -q "HandleAdLoaded" "$TMP/err" || fail "an ad loaded while the network was offline"
"$SKEWER" --headless --ads sometimes --sim-seconds 1 2>"$TMP/bad" && fail "--ads sometimes was accepted"
grep -q "ads must be 'offline' or 'online'" "$TMP/bad" || fail "unclear error for a bad --ads: $(cat "$TMP/bad")"
echo "ads_offline: all checks passed ($levels levels won, $failures failed loads)"

#!/usr/bin/env bash
# Kills autoplay runs with SIGKILL at random moments until at least 200 saves
# have been made, and checks after every kill that player.dat holds either the
# record before the last save or the one after it (never a half-paid win), and
# that the next start removes the temporary files a killed save left behind.
#   bash tests/kill_saves.sh <path to skewer> <build dir>
set -uo pipefail
SKEWER="$1"
BUILD="${2:-$(dirname "$1")}"
# On the build's disk, not a memory file system: saves must really sync.
TMP="$(mktemp -d -p "$BUILD" kill-saves-XXXXXX)"
trap 'rm -rf "$TMP"' EXIT
WANT_SAVES=200
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# chain N SAVES: one data folder, killed runs until SAVES saves; its counts
# land in $TMP/chain-N.
chain() {
  local n="$1" want="$2"
  local DATA="$TMP/data-$n"
  local failures=0 level coins
  fail() {
    echo "FAIL: chain $n: $*" >&2
    failures=$((failures + 1))
  }
  temporaries() { find "$DATA" -maxdepth 1 -name '*.tmp-*' -printf '%f\n' 2>/dev/null | sort; }
  # The record's layout up to its values is fixed; the first run's file is the reference.
  "$SKEWER" --headless --sim-seconds 0.1 --data-dir "$DATA" >/dev/null 2>&1 || fail "the first run failed"
  cp "$DATA/player.dat" "$TMP/reference-$n.dat"
  # record: sets level and coins from player.dat, or fails naming what is wrong.
  record() {
    local f="$DATA/player.dat"
    level=""
    coins=""
    [ -f "$f" ] || { fail "after kill $kills: no player.dat"; return 1; }
    [ "$(stat -c %s "$f")" -eq 201 ] || { fail "after kill $kills: player.dat is $(stat -c %s "$f") bytes"; return 1; }
    cmp -s -n 183 "$f" "$TMP/reference-$n.dat" || { fail "after kill $kills: player.dat's layout changed"; return 1; }
    [ "$(od -An -tx1 -j 200 -N 1 "$f" | tr -d ' ')" = 0b ] || { fail "after kill $kills: no end record"; return 1; }
    read -r level coins < <(od -An -td4 -j 187 -N 8 "$f")
  }

  # The state the printed lines have reached: the level to play and the coins held.
  local now_level=0 now_coins=0 saves=0 kills=0 killed_mid_save=0 left_before pid line l c s t
  local watch_for seen last deadline
  while [ "$saves" -lt "$want" ] && [ "$kills" -lt 300 ]; do
    left_before="$(temporaries)"
    # One short level on every load: a save every few tenths of a second.
    "$SKEWER" --headless --autoplay --levels 100000 --seed $((n * 1000 + kills + 1)) \
      --level-template templates/levels/level_1.json --data-dir "$DATA" \
      >"$TMP/out-$n" 2>"$TMP/err-$n" </dev/null &
    pid=$!
    if [ $((RANDOM % 2)) -eq 0 ]; then
      sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", 0.15 + r / 32768 * 1.1 }')"
    else
      # Inside a save: as soon as the first or second temporary file of this
      # run shows (the second lands between two saves made in a row).
      watch_for=$((1 + RANDOM % 2))
      seen=0
      last=""
      deadline=$((SECONDS + 3))
      while [ "$seen" -lt "$watch_for" ] && [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do
        for t in "$DATA"/*.tmp-*; do
          if [ -e "$t" ] && [ "$t" != "$last" ] &&
            [[ $'\n'"$left_before"$'\n' != *$'\n'"${t##*/}"$'\n'* ]]; then
            last="$t"
            seen=$((seen + 1))
          fi
        done
      done
    fi
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    kills=$((kills + 1))
    # A started run has removed what an earlier kill left (new names are new files).
    if grep -q "headless, seed" "$TMP/err-$n"; then
      for t in $left_before; do
        [ ! -e "$DATA/$t" ] || fail "kill $kills: the start left the stale temporary file $t"
      done
    fi
    [ -z "$(temporaries)" ] || killed_mid_save=$((killed_mid_save + 1))

    # Every printed level follows from the one before: a win pays its score once.
    while read -r line; do
      l="$(grep -o '"level":[-0-9]*' <<<"$line" | cut -d: -f2)"
      c="$(grep -o '"coins":[-0-9]*' <<<"$line" | cut -d: -f2)"
      s="$(grep -o '"score":[-0-9]*' <<<"$line" | cut -d: -f2)"
      [ "$l" -eq "$now_level" ] || fail "kill $kills: a line plays level $l, the save was at $now_level: $line"
      if grep -q '"result":"won"' <<<"$line"; then
        [ "$c" -eq $((now_coins + s)) ] || fail "kill $kills: a win of $s brought $now_coins coins to $c: $line"
        now_level=$((l + 1))
        saves=$((saves + 1))
      else
        [ "$c" -eq "$now_coins" ] || fail "kill $kills: a loss changed the coins from $now_coins to $c"
      fi
      now_coins="$c"
    done <"$TMP/out-$n"

    # The file holds the last printed state, or the next win that had no line yet.
    record || continue
    if [ "$level" -eq "$now_level" ]; then
      [ "$coins" -eq "$now_coins" ] ||
        fail "kill $kills: player.dat holds level $level with $coins coins, not the $now_coins of that level (a half-paid win)"
    elif [ "$level" -eq $((now_level + 1)) ] && [ "$coins" -ge "$now_coins" ]; then
      now_level="$level"  # a win saved just before its line
      now_coins="$coins"
      saves=$((saves + 1))
    else
      fail "kill $kills: player.dat holds level $level with $coins coins; the runs were at level $now_level with $now_coins"
    fi
    [ "$failures" -lt 5 ] || break
  done

  # The next start leaves no temporary file, whatever the last kill left.
  "$SKEWER" --headless --sim-seconds 0.1 --data-dir "$DATA" >/dev/null 2>&1 || fail "the last start failed"
  [ -z "$(temporaries)" ] || fail "temporary files after the last start: $(temporaries | tr '\n' ' ')"
  record
  echo "$saves $kills $killed_mid_save $failures" >"$TMP/chain-$n"
}

# Two folders side by side, half the saves each.
CHAINS=2
for n in $(seq 1 "$CHAINS"); do chain "$n" $(((WANT_SAVES + CHAINS - 1) / CHAINS)) & done
wait
saves=0
kills=0
killed_mid_save=0
for n in $(seq 1 "$CHAINS"); do
  [ -f "$TMP/chain-$n" ] || { fail "chain $n did not finish"; continue; }
  read -r s k m f <"$TMP/chain-$n"
  saves=$((saves + s))
  kills=$((kills + k))
  killed_mid_save=$((killed_mid_save + m))
  failures=$((failures + f))
done
[ "$saves" -ge "$WANT_SAVES" ] || fail "only $saves saves in $kills kills"

echo "kill_saves: $saves saves, $kills kills, $killed_mid_save of them left a temporary file"
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "kill_saves: all checks passed"

#!/usr/bin/env bash
# The built-in player on the shipped levels: seeds 1..N (default 10), ten level
# endings each, one line per seed and the share of won levels over all runs.
#   scripts/autoplay_levels.sh [build/skewer] [seeds]
set -euo pipefail
SKEWER="${1:-build/skewer}"
SEEDS="${2:-10}"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
won=0
total=0
for ((seed = 1; seed <= SEEDS; seed++)); do
  "$SKEWER" --headless --autoplay --levels 10 --seed "$seed" --data-dir "$TMP/$seed" \
    >"$TMP/$seed.out" 2>/dev/null
  w=$(grep -c '"result":"won"' "$TMP/$seed.out" || true)
  n=$(wc -l <"$TMP/$seed.out")
  lost=$(grep '"result":"lost"' "$TMP/$seed.out" | grep -o '"template":[0-9]*' | tr '\n' ' ' || true)
  echo "seed $seed: won $w of $n${lost:+; lost at $lost}"
  won=$((won + w))
  total=$((total + n))
done
echo "won $won of $total level endings ($((100 * won / total)) %)"

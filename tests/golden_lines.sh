#!/usr/bin/env bash
# The headless game repeats per seed: the per-level JSON lines of seeds 1 to 3
# (the first four shipped levels, and 20 s of the test level) equal the recorded ones,
# so a change meant to make the game cheaper cannot change what it plays.
# After a change that is meant to change play, record them again with
#   bash tests/golden_lines.sh build/skewer build --record
set -u
SKEWER="$1"
DIR="$(cd "$(dirname "$0")" && pwd)/golden"
RECORD=0
[ "${3:-}" = "--record" ] && RECORD=1
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT

run() {  # name, options...
  local name="$1"; shift
  local s
  for s in 1 2 3; do
    rm -rf "$TMP/data"
    timeout 300 "$SKEWER" --headless --autoplay --seed "$s" --data-dir "$TMP/data" "$@" \
      2>"$TMP/err" || { echo "golden_lines: $name seed $s exited $?: $(tail -3 "$TMP/err")" >&2; return 1; }
  done >"$TMP/$name.jsonl"
  if [ "$RECORD" = 1 ]; then
    mkdir -p "$DIR" && cp "$TMP/$name.jsonl" "$DIR/$name.jsonl" && echo "recorded $DIR/$name.jsonl"
  elif ! diff -u "$DIR/$name.jsonl" "$TMP/$name.jsonl" >&2; then
    echo "golden_lines: $name: the lines differ from tests/golden/$name.jsonl" >&2
    return 1
  fi
}

run levels --levels 4 || exit 1
run test_level --level-template templates/levels/test_level.json --sim-seconds 20 || exit 1
echo "golden_lines: all checks passed"

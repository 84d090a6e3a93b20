#!/usr/bin/env bash
# The boss level as the autoplay player meets it: the fifth level of a run is
# the boss template and is won; over seeds 1 to 10 it is won as the fifth
# ending at least 8 times;
# a boss level whose content breaks its rules runs with a warning, no crash.
set -u
SKEWER="$1"
BUILD="$2"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
fail() { echo "boss_level: $*" >&2; exit 1; }

wins=0
for seed in 1 2 3 4 5 6 7 8 9 10; do
  dir="$TMP/run$seed"
  timeout 300 "$SKEWER" --headless --autoplay --levels 5 --seed "$seed" --data-dir "$dir" \
    >"$TMP/out$seed" 2>"$TMP/err$seed" || fail "seed $seed exited $?: $(tail -3 "$TMP/err$seed")"
  last="$(tail -1 "$TMP/out$seed")"
  [ "$(wc -l <"$TMP/out$seed")" -eq 5 ] || fail "seed $seed: not five level endings"
  # A lost level is played again, so the fifth ending is the boss level only
  # when the four before it were won; otherwise it counts as no boss win.
  case "$last" in
    *'"level":4,"template":4,"templateName":"Boss Fortress"'*)
      case "$last" in *'"result":"won"'*) wins=$((wins + 1)) ;; esac ;;
    *'"templateName":"Boss Fortress"'*) fail "seed $seed: the boss template at the wrong level: $last" ;;
    *) grep -q '"result":"lost"' "$TMP/out$seed" ||
         fail "seed $seed: the fifth level is not the boss template though nothing was lost: $last" ;;
  esac
  if [ "$seed" = 2 ]; then
    case "$last" in
      *'"templateName":"Boss Fortress","result":"won"'*) ;;
      *) fail "seed 2 did not win the boss level as its fifth: $last" ;;
    esac
    grep -qx '\[info\] WIN' "$TMP/err$seed" || fail "seed 2: no WIN line from the boss platform"
  fi
done
echo "boss_level: won $wins of 10 seeds"
[ "$wins" -ge 8 ] || fail "the boss level was won only $wins times of 10"

# The rear spawner without a template: check-content refuses, a run warns and plays on.
cp -r "$BUILD/content" "$TMP/bad"
python3 - "$TMP/bad/templates/levels/level_5_boss.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
for c in d["children"][1]["children"]:
    if c["name"] == "Rear Spawner":
        del c["components"][0]["enemyPrefab"]
json.dump(d, open(sys.argv[1], "w"))
PY
! "$SKEWER" --check-content --content "$TMP/bad" 2>"$TMP/check" || fail "--check-content accepted the broken boss level"
grep -q 'level_5_boss.json: /children/1/children/17/components/0/enemyPrefab: expected' "$TMP/check" ||
  fail "check-content did not name file and field: $(cat "$TMP/check")"
timeout 300 "$SKEWER" --headless --autoplay --levels 1 --level-template templates/levels/level_5_boss.json --seed 2 --content "$TMP/bad" \
  --data-dir "$TMP/badrun" >"$TMP/badout" 2>"$TMP/baderr" || fail "the broken boss level crashed the run ($?)"
grep -q '^\[warning\] templates/levels/level_5_boss.json: .*enemyPrefab' "$TMP/baderr" ||
  fail "the run gave no warning: $(head -5 "$TMP/baderr")"
grep -q '"templateName":"Boss Fortress"' "$TMP/badout" || fail "the run did not play the boss level"
echo "boss_level: all checks passed"

#!/usr/bin/env bash
# `skewer --gallery DIR`: one 720x1280 picture per level template of the game
# scene, each played as its own level number, no two alike, and the save file
# never touched.   bash tests/window_gallery.sh <path to skewer> <build dir>
# shellcheck source=lib/offscreen_run.sh
source "$(dirname "$0")/lib/offscreen_run.sh"

if ! "$SKEWER" --gallery "$TMP/g" --seed 1 --data-dir "$TMP/data" >"$TMP/out" 2>"$TMP/err"; then
  if grep -q "cannot open the game window\|cannot draw in the game window" "$TMP/err"; then
    echo "skipped: no OpenGL context with the offscreen driver: $(grep -m1 skewer: "$TMP/err")"
    exit 0
  fi
  fail "the gallery run exited non-zero: $(cat "$TMP/err")"
fi

count=$(grep -o '"templates/levels/[^"]*\.json"' "$BUILD/content/scenes/game.json" | wc -l)
[ "$count" -ge 1 ] || fail "no level list found in the game scene"
[ ! -e "$TMP/g/level_$count.png" ] || fail "a picture past the last template"
for ((k = 0; k < count; k++)); do
  f="$TMP/g/level_$k.png"
  [ -f "$f" ] || { fail "no level_$k.png"; continue; }
  [ "$("$PNG" size "$f")" = "720 1280" ] || fail "level_$k.png is not 720x1280"
  grep -q "^\[info\] Gallery: $f (" "$TMP/err" || fail "no log line for level_$k.png"
  if [ "$k" -gt 0 ]; then
    # Between the strip and the hint: the scene itself differs from the level before.
    changed=$("$PNG" diff "$TMP/g/level_$((k - 1)).png" "$f" 0 330 719 1000 40)
    [ "$changed" -gt 100000 ] ||
      fail "level_$k.png looks like level_$((k - 1)).png ($changed of 450000 pixels differ)"
  fi
done

# Picture K shows level number K: its strip has K % 5 slots done before the current one.
near() {
  read -r r g b _ <<<"$("$PNG" pixel "$1" "$2" "$3")"
  [ $((r > $4 ? r - $4 : $4 - r)) -le 30 ] && [ $((g > $5 ? g - $5 : $5 - g)) -le 30 ] &&
    [ $((b > $6 ? b - $6 : $6 - b)) -le 30 ]
}
near "$TMP/g/level_0.png" 120 1190 255 204 56 || fail "level_0.png: the first slot is not current"
[ "$count" -ge 4 ] && { near "$TMP/g/level_3.png" 120 1190 84 214 120 ||
  fail "level_3.png: the first slot is not done"; }

[ ! -e "$TMP/data/player.dat" ] || fail "the gallery wrote a save file"

# One template only, with --level-template.
"$SKEWER" --gallery "$TMP/one" --level-template templates/levels/window_test_level.json \
  --seed 1 --data-dir "$TMP/data" >/dev/null 2>"$TMP/one.err" || fail "one-template gallery failed"
[ -f "$TMP/one/level_0.png" ] && [ ! -e "$TMP/one/level_1.png" ] ||
  fail "--level-template: wanted exactly level_0.png, got: $(ls "$TMP/one" 2>&1)"

# A folder that cannot be made: status 1 and one line saying so, before any window.
touch "$TMP/afile"
"$SKEWER" --gallery "$TMP/afile/g" --data-dir "$TMP/data" >/dev/null 2>"$TMP/bad.err"
status=$?
[ "$status" -eq 1 ] || fail "--gallery into a file's path exited $status, wanted 1"
grep -q "^skewer: --gallery: cannot make the folder $TMP/afile/g" "$TMP/bad.err" ||
  fail "--gallery into a file's path said: $(cat "$TMP/bad.err")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "window_gallery: all checks passed"

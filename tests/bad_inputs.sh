#!/usr/bin/env bash
# Unusable content and data folders stop a run before its first frame: one
# line on stderr naming the file (and JSON path) or the folder, exit status 1,
# nothing written.   bash tests/bad_inputs.sh <path to skewer> <build dir>
set -uo pipefail
SKEWER="$1"
BUILD="${2:-$(dirname "$1")}"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# run ARGS...: sets $status; stdout and stderr land in $TMP/out and $TMP/err.
# The cap stands in for "before the first frame": a run that plays is killed.
run() {
  timeout 60 "$SKEWER" "$@" >"$TMP/out" 2>"$TMP/err" </dev/null
  status=$?
}

lines() { wc -l <"$1" | tr -d ' '; }

# expect_stopped WANT ARGS...: status 1, one stderr line holding WANT, no stdout.
expect_stopped() {
  local want="$1"
  shift
  run "$@"
  [ "$status" -eq 1 ] || fail "$* exited $status, wanted 1: $(head -c 400 "$TMP/err")"
  [ "$(lines "$TMP/err")" -eq 1 ] || fail "$* wrote $(lines "$TMP/err") lines on stderr: $(head -c 400 "$TMP/err")"
  [ ! -s "$TMP/out" ] || fail "$* wrote on stdout: $(head -c 400 "$TMP/out")"
  grep -qF -- "$want" "$TMP/err" || fail "$* said '$(cat "$TMP/err")', wanted it to hold '$want'"
}

# broken NAME FILE SED: a copy of the content with one edit to FILE.
broken() {
  local dir="$TMP/content-$1"
  cp -r "$BUILD/content" "$dir"
  sed -i "$3" "$dir/$2"
  grep -q . "$dir/$2" || fail "the edit of $2 for $1 emptied it"
  cmp -s "$dir/$2" "$BUILD/content/$2" && fail "the edit of $2 for $1 changed nothing"
  echo "$dir"
}

# Content the loader refuses: the normal run stops as --check-content does.
while IFS='|' read -r name file edit says; do
  dir="$(broken "$name" "$file" "$edit")"
  expect_stopped "$says" --check-content --content "$dir"
  expect_stopped "$says" --headless --autoplay --levels 1 --content "$dir" --data-dir "$TMP/data-$name"
  [ ! -e "$TMP/data-$name" ] || fail "$name: the refused run wrote into its data folder"
done <<'CASES'
mistyped|templates/enemy.json|s/"speed": 1.2/"speed": "1.2"/|templates/enemy.json: /components/0/speed: expected a number
huge speed|templates/enemy.json|s/"speed": 1.2/"speed": 1e39/|templates/enemy.json: /components/0/speed: expected a finite number from -1000000 to 1000000 (got 1e+39)
large speed|templates/enemy.json|s/"speed": 1.2/"speed": 1e30/|/components/0/speed: expected a finite number
huge scale|templates/levels/test_level.json|0,/"scale": \[5, 4, 0.4\]/s//"scale": [5, 1e38, 0.4]/|templates/levels/test_level.json: /children/0/children/1/scale/1: expected a finite number
far position|templates/levels/level_1.json|0,/"position": \[/s//"position": [-2e6, /|templates/levels/level_1.json:
CASES

# Data folders that cannot keep the progress.
mkdir -p "$TMP/savedir/player.dat"
echo x >"$TMP/plainfile"
expect_stopped "save file $TMP/savedir/player.dat is not a regular file" \
  --headless --autoplay --levels 1 --data-dir "$TMP/savedir"
[ "$(ls -A "$TMP/savedir")" = "player.dat" ] || fail "the refused run wrote into $TMP/savedir: $(ls -A "$TMP/savedir")"
expect_stopped "data folder $TMP/plainfile exists but is not a folder" \
  --headless --autoplay --levels 1 --data-dir "$TMP/plainfile"
expect_stopped "cannot create data folder $TMP/plainfile/below" \
  --headless --autoplay --levels 1 --data-dir "$TMP/plainfile/below"
# Not even root may create files in /proc: a folder that exists but takes no writes.
expect_stopped "data folder /proc/1 cannot be written" \
  --headless --autoplay --levels 1 --data-dir /proc/1

# A usable folder: a killed run's temporary files go, other files stay.
mkdir -p "$TMP/usable"
touch "$TMP/usable/player.dat.tmp-Ab12Cd" "$TMP/usable/player.dat.tmp-zzzzzz" "$TMP/usable/notes.tmp-x"
run --headless --sim-seconds 0.1 --data-dir "$TMP/usable"
[ "$status" -eq 0 ] || fail "a run in a usable folder exited $status: $(cat "$TMP/err")"
left="$(cd "$TMP/usable" && ls -A | sort | tr '\n' ' ')"
[ "$left" = "analytics.jsonl notes.tmp-x player.dat " ] || fail "after a start the folder holds: $left"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "bad_inputs: all checks passed"

#!/usr/bin/env bash
# The program's command line, run as a user would: exit statuses and what
# lands on stdout and stderr.   bash tests/cli.sh <path to skewer> <build dir>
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

# run ARGS...: sets $status, and leaves stdout/stderr in $TMP/out, $TMP/err.
run() {
  "$SKEWER" "$@" >"$TMP/out" 2>"$TMP/err" </dev/null
  status=$?
}

lines() { wc -l <"$1" | tr -d ' '; }

# A bad command line: status 2, exactly one line on stderr, nothing on stdout.
expect_refused() {
  local want="$1"
  shift
  run "$@"
  [ "$status" -eq 2 ] || fail "$* exited $status, wanted 2"
  [ "$(lines "$TMP/err")" -eq 1 ] || fail "$* wrote $(lines "$TMP/err") lines on stderr: $(cat "$TMP/err")"
  [ ! -s "$TMP/out" ] || fail "$* wrote on stdout: $(cat "$TMP/out")"
  grep -qxF "$want" "$TMP/err" || fail "$* said '$(cat "$TMP/err")', wanted '$want'"
}

expect_refused "skewer: unknown option '--bogus'; try --help" --bogus
expect_refused "skewer: --levels must be a whole number from 1 to 2147483647 (got '0'); try --help" \
  --headless --levels 0
expect_refused "skewer: --sim-seconds needs a value (--sim-seconds T); try --help" --headless --sim-seconds

run --help
[ "$status" -eq 0 ] || fail "--help exited $status"
for opt in --headless --autoplay --levels --sim-seconds --seed --data-dir --content --screenshot \
  --check-content --stats --help --version --level --level-template --gallery; do
  grep -q -- "$opt" "$TMP/out" || fail "--help does not list $opt"
done
[ ! -s "$TMP/err" ] || fail "--help wrote on stderr: $(cat "$TMP/err")"

run --version
[ "$status" -eq 0 ] || fail "--version exited $status"
grep -qxE 'skewer [0-9]+\.[0-9]+\.[0-9]+' "$TMP/out" || fail "--version printed '$(cat "$TMP/out")'"
[ "$(lines "$TMP/out")" -eq 1 ] || fail "--version printed more than one line"
version="$(cut -d' ' -f2 "$TMP/out")"

run --headless --sim-seconds 1
[ "$status" -eq 0 ] || fail "--headless --sim-seconds 1 exited $status: $(cat "$TMP/err")"
grep -qE "^\[info\] Skewer $version headless, seed [0-9]+$" "$TMP/err" ||
  fail "--headless did not log its start line: $(cat "$TMP/err")"

run --headless --sim-seconds 0.5 --seed 42 --stats
[ "$status" -eq 0 ] || fail "a seeded run exited $status"
grep -qxF "[info] Skewer $version headless, seed 42" "$TMP/err" || fail "the seed is not logged: $(cat "$TMP/err")"
grep -qE '^\[info\] stats: 30 frames, 0\.500 s game time' "$TMP/err" || fail "--stats: $(cat "$TMP/err")"

run --check-content
[ "$status" -eq 0 ] || fail "--check-content on the shipped content exited $status: $(cat "$TMP/err")"

mkdir -p "$TMP/badcontent/templates"
cp -r "$BUILD/content/." "$TMP/badcontent/"
echo '{"name": "Broken", "components": [{"type": "NoSuchThing"}]}' > "$TMP/badcontent/templates/broken.json"
run --check-content --content "$TMP/badcontent"
[ "$status" -ne 0 ] || fail "--check-content accepted a template with an unknown component type"
grep -q "templates/broken.json" "$TMP/err" || fail "--check-content did not name the bad file: $(cat "$TMP/err")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "cli: all checks passed"

#!/usr/bin/env bash
# Real X input in the window build: the game runs under Xvfb and xdotool
# drives the X keyboard and pointer, as a player would; what the game did is
# read from its log, its save file and the screenshot it writes at exit.
#   bash tests/window_input.sh <path to skewer> <build dir>
set -u
SKEWER="$1"
BUILD="${2:-$(dirname "$1")}"
PNG="$BUILD/png_tool"
for tool in xvfb-run xauth xdotool; do
  command -v "$tool" >/dev/null || {
    echo "skipped: $tool is not installed (scripts/deps.sh installs it)"
    exit 0
  }
done
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The player's side, run inside xvfb-run: starts the game, waits for its first
# level to start, plays the steps in $STEPS, then presses Escape and waits.
# With no window manager the window sits at (0, 0), so X and game pixels match
# (the game's y counts from the bottom: game y = 1279 - X y).
cat >"$TMP/drive.sh" <<'DRIVE'
set -u
data="$1"
shift
"$SKEWER" --data-dir "$data" --sim-seconds 60 --seed 1 --screenshot "$data/end.png" "$@" \
  >"$data/out" 2>"$data/err" &
game=$!
for _ in $(seq 300); do
  grep -qs LEVEL_START "$data/analytics.jsonl" && break
  kill -0 $game 2>/dev/null || break
  sleep 0.1
done
grep -qs LEVEL_START "$data/analytics.jsonl" || { echo "the level did not start" >"$data/drive"; }
sleep 0.3
# The first motion also brings one to the screen centre: get it over with.
xdotool mousemove 100 100
sleep 0.2
source "$STEPS"
xdotool key Escape
wait $game
echo "exit $?" >>"$data/drive"
DRIVE

# play NAME STEPS [options...]: runs the game in $TMP/NAME with the xdotool steps given.
play() {
  local name="$1" steps="$2"
  shift 2
  mkdir -p "$TMP/$name"
  [ -f "$TMP/save.dat" ] && cp "$TMP/save.dat" "$TMP/$name/player.dat"
  printf '%s\n' "$steps" >"$TMP/$name.steps"
  SKEWER="$SKEWER" STEPS="$TMP/$name.steps" timeout 120 \
    xvfb-run -a -s "-screen 0 720x1280x24" bash "$TMP/drive.sh" "$TMP/$name" "$@" \
    >"$TMP/$name.xvfb" 2>&1
  status=$?
}

# A save file on the third level: the R key must reset it.
"$SKEWER" --headless --sim-seconds 0.1 --data-dir "$TMP/seed" >/dev/null 2>&1 ||
  fail "a headless run to make a save file failed"
cp "$TMP/seed/player.dat" "$TMP/save.dat"
printf '\x02' | dd of="$TMP/save.dat" bs=1 seek=187 conv=notrunc status=none

play keys 'xdotool key r; sleep 0.5'
if [ "$status" -ne 0 ] && ! [ -s "$TMP/keys/err" ]; then
  echo "skipped: Xvfb did not start the game: $(head -3 "$TMP/keys.xvfb")"
  exit 0
fi
if grep -q "cannot open the game window\|cannot draw in the game window" "$TMP/keys/err"; then
  echo "skipped: no window or OpenGL under Xvfb: $(grep -m1 skewer: "$TMP/keys/err")"
  exit 0
fi
grep -qx "exit 0" "$TMP/keys/drive" || fail "the game did not quit cleanly on Escape: $(cat "$TMP/keys/drive") $(cat "$TMP/keys/err")"
grep -q "window 720x1280, seed 1, x11" "$TMP/keys/err" || fail "not a 720x1280 X window: $(grep Skewer "$TMP/keys/err")"
grep -qx "\[info\] DATA RESET" "$TMP/keys/err" || fail "the R key did not reach the game"
[ "$(od -An -tu1 -j187 -N1 "$TMP/keys/player.dat" | tr -d ' ')" = "0" ] ||
  fail "the save file still holds the third level after R"
[ "$("$PNG" size "$TMP/keys/end.png")" = "720 1280" ] || fail "no 720x1280 screenshot at exit"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "window_input: all checks passed"

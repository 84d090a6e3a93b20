#!/usr/bin/env bash
# Real X input in the window build: the game runs under Xvfb and xdotool
# drives the X keyboard and pointer as a player would. What the game did is
# read from its log, its save file and the screenshot it writes at exit.
#   bash tests/window_input.sh <path to skewer> <build dir>
#
# The window test level's camera is fixed and its one enemy stands straight
# ahead, its head at the screen centre (game pixel (360, 655)); it walks
# slowly towards the camera, which moves its head only a few pixels in the
# seconds a test takes. With no window manager the window sits at (0, 0), so
# X and game pixels match, but the game's y counts from the bottom:
# game y = 1279 - X y.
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

# The player's side, run inside xvfb-run: starts the game, waits for its level
# to start, runs the steps file, then presses Escape and waits for the exit.
cat >"$TMP/drive.sh" <<'DRIVE'
set -u
data="$1"
shift
# Under load the new X server can take a moment to answer: wait until it does.
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
"$SKEWER" --data-dir "$data" --sim-seconds 60 --seed 1 --screenshot "$data/end.png" \
  --level-template templates/levels/window_test_level.json "$@" >"$data/out" 2>"$data/err" &
game=$!
for _ in $(seq 300); do
  grep -qs LEVEL_START "$data/analytics.jsonl" && break
  kill -0 $game 2>/dev/null || break
  sleep 0.1
done
sleep 0.3
# The first motion also brings one to the screen centre: get it over with.
xdotool mousemove 100 100
sleep 0.2
# saved_level N: waits (up to 10 s) until the save file holds level N.
saved_level() {
  for _ in $(seq 100); do
    [ "$(od -An -tu1 -j187 -N1 "$data/player.dat" 2>/dev/null | tr -d ' ')" = "$1" ] && return
    sleep 0.1
  done
}
# logged TEXT [TENTHS]: waits (up to 3 s, or TENTHS tenths) until the log holds TEXT.
logged() {
  for _ in $(seq "${2:-30}"); do
    grep -qsF "$1" "$data/err" && return
    sleep 0.1
  done
}
# close_ad: closes the interstitial the win brings, if one had loaded, with its
# Close button (top right).
close_ad() {
  logged "HandleAdOpened"
  grep -qsF "HandleAdOpened" "$data/err" || return 0
  xdotool mousemove 588 80 click 1
  logged "HandleAdClosed"
}
# started N: waits (up to 10 s) for the Nth level start, then for the cover to fade.
started() {
  for _ in $(seq 100); do
    [ "$(grep -cs LEVEL_START "$data/analytics.jsonl")" -ge "$1" ] && break
    sleep 0.1
  done
  sleep 0.8
}
# aim: press below the enemy and drag up in twelve motions: 172 px of pointer
# at speedRatio 1.6 put the crosshair 275 px up, on the head; then hold.
aim() {
  xdotool mousemove 360 900
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  for i in $(seq 1 12); do
    xdotool mousemove 360 $((900 - 172 * i / 12))
    sleep 0.04
  done
  sleep 0.6
}
source "$STEPS"
xdotool key Escape
wait $game
echo "exit $?" >"$data/drive"
DRIVE

# play NAME STEPS: runs the game in $TMP/NAME with the xdotool steps given.
# Several X servers starting at once can race for a display number (xvfb-run -a
# picks the first free one), leaving no server or the game without a display:
# then it runs again.
play() {
  printf '%s\n' "$2" >"$TMP/$1.steps"
  for attempt in 1 2 3 4 5; do
    [ "$attempt" -gt 1 ] && sleep 1
    rm -rf "${TMP:?}/$1"
    mkdir -p "$TMP/$1"
    [ -f "$TMP/save.dat" ] && cp "$TMP/save.dat" "$TMP/$1/player.dat"
    SKEWER="$SKEWER" STEPS="$TMP/$1.steps" timeout 120 \
      xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 720x1280x24" \
      bash "$TMP/drive.sh" "$TMP/$1" >"$TMP/$1.xvfb" 2>&1
    status=$?
    if [ -s "$TMP/$1/err" ] && ! grep -qs "no display to open the game window" "$TMP/$1/err"; then
      return 0
    fi
    echo "$1: the X server or the game's display did not come up (attempt $attempt," \
      "status $status): $(head -c 300 "$TMP/$1.xvfb" | tr '\n' '|') $(head -c 300 "$TMP/$1/err" 2>/dev/null | tr '\n' '|')" >&2
  done
}
# count NAME X0 Y0 X1 Y1 R G B TOL: pixels of NAME's screenshot near a colour.
count() { "$PNG" count "$TMP/$1/end.png" "${@:2}" 2>/dev/null || echo 0; }
saved() { od -An -tu1 -j"$2" -N1 "$TMP/$1/player.dat" | tr -d ' '; }

# Regions (game pixels) and colours of what the game shows.
CROSS="330 610 390 670"   # the crosshair, at the screen centre until a press
RING="90 270 180 350"     # the ring of the tutorial hint
HEAD="330 620 390 700"    # the enemy's head (locked: red)
BODY="330 560 390 700"    # the standing enemy, head to hips (orange)
MARK="345 640 375 670"    # the aim marker where the drag leaves the crosshair
WHITE="255 255 255"
LOCKED="200 30 30 50"
ORANGE="200 130 50 45"
YELLOW="241 233 84 20"
CARD="90 380 630 900"     # the win panel's card (dark blue)
COINS="575 1052 685 1098" # the coins counter's digits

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
grep -qx "exit 0" "$TMP/keys/drive" ||
  fail "the game did not quit cleanly on Escape: $(cat "$TMP/keys/drive" "$TMP/keys/err")"
grep -q "window 720x1280, seed 1, x11" "$TMP/keys/err" ||
  fail "not a 720x1280 X window: $(grep Skewer "$TMP/keys/err")"
grep -qx "\[info\] DATA RESET" "$TMP/keys/err" || fail "the R key did not reach the game"
[ "$(saved keys 187)" = "0" ] || fail "the save file still holds the third level after R"
[ "$("$PNG" size "$TMP/keys/end.png")" = "720 1280" ] || fail "no 720x1280 screenshot at exit"
rm "$TMP/save.dat"
# Without a press: the crosshair at the centre, the hint, the enemy standing, nothing locked.
[ "$(count keys $CROSS $WHITE 10)" -gt 100 ] || fail "no crosshair at the centre before a press"
[ "$(count keys $RING $WHITE 20)" -gt 300 ] || fail "no tutorial hint before a press"
[ "$(count keys $BODY $ORANGE)" -gt 300 ] || fail "no enemy straight ahead"
[ "$(count keys $HEAD $LOCKED)" -lt 20 ] || fail "a locked part without a press"
[ "$(count keys $MARK $YELLOW)" -eq 0 ] || fail "an aim marker without a press"

# Press, drag onto the head and hold: the crosshair pops away, the hint goes,
# the aim marker sits on the head and the head is locked.
play hold 'aim'
[ "$(count hold $CROSS $WHITE 10)" -lt 10 ] || fail "the press did not shrink the crosshair away"
[ "$(count hold $RING $WHITE 20)" -lt 10 ] || fail "the press did not hide the tutorial hint"
[ "$(count hold $MARK $YELLOW)" -gt 100 ] ||
  fail "the aim marker is not where the drag put it ($(count hold $MARK $YELLOW) pixels)"
[ "$(count hold $HEAD $LOCKED)" -gt 100 ] ||
  fail "holding on the head did not lock it ($(count hold $HEAD $LOCKED) red pixels)"

# Release: the arrow takes the head off and the enemy goes down.
play down 'aim; xdotool mouseup 1; sleep 1.5'
[ "$(count down $BODY $ORANGE)" -lt 150 ] ||
  fail "the enemy still stands after the shot ($(count down $BODY $ORANGE) pixels)"

# The platform is cleared, the level won: the win panel, the payout in the
# save file. An interstitial may cover the panel; it is closed first.
play win 'aim; xdotool mouseup 1; saved_level 1; close_ad; sleep 0.3'
[ "$(saved win 187)" = "1" ] || fail "the win did not advance the saved level"
coins="$(od -An -tu4 -j191 -N4 "$TMP/win/player.dat" | tr -d ' ')"
[ "${coins:-0}" -gt 0 ] || fail "the win paid no coins into the save file"
[ "$(count win $CARD 28 36 61 10)" -gt 20000 ] || fail "no win panel after the win"

# The panel's button loads the next level: the strip moves on, the counter
# (no longer dimmed by the panel) shows the coins, the enemy is back.
play next 'aim; xdotool mouseup 1; saved_level 1; close_ad; sleep 0.3
xdotool mousemove 360 780 click 1; started 2'
read -r r g b _ <<<"$("$PNG" pixel "$TMP/next/end.png" 240 1190)"
[ "$r" -gt 230 ] && [ "$g" -gt 180 ] && [ "$b" -lt 90 ] ||
  fail "the next level is not the current slot of the strip ($r $g $b)"
[ "$(count next $CARD 28 36 61 10)" -lt 500 ] || fail "the win panel stayed after the button"
[ "$(count next $BODY $ORANGE)" -gt 300 ] || fail "no enemy in the next level"
[ "$("$PNG" diff "$TMP/keys/end.png" "$TMP/next/end.png" $COINS 40)" -gt 80 ] ||
  fail "the coins counter still shows 0, not the $coins coins won"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "window_input: all checks passed"

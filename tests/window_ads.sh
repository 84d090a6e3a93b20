#!/usr/bin/env bash
# The ad banner and the developer keys through real X input: the game runs
# under Xvfb and xdotool taps the banner strip at the bottom of the window
# (the advertiser's page card opens, the banner's opened and leaving events
# are logged; its Close button brings the closed event), and in --dev mode
# the S key writes a screenshot named after the game view and the time.
#   bash tests/window_ads.sh <path to skewer> <build dir>
# With no window manager the window sits at (0, 0): X pixel (360, 1230) is
# game pixel (360, 49), the middle of the 640x100 strip.
set -u
SKEWER="$1"
BUILD="$(realpath "${2:-$(dirname "$1")}")"
PNG="$BUILD/png_tool"
for tool in xvfb-run xauth xdotool; do
  command -v "$tool" >/dev/null || {
    echo "skipped: $tool is not installed (scripts/deps.sh installs it)"
    exit 0
  }
done
TMP="$(mktemp -d)"
# KEEP=1 keeps the runs' folders to look at.
[ -n "${KEEP:-}" ] && echo "runs kept in $TMP" || trap 'rm -rf "$TMP"' EXIT
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cat >"$TMP/drive.sh" <<'DRIVE'
set -u
data="$1"
shift
cd "$data"
# Under load the new X server can take a moment to answer: wait until it does.
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
"$SKEWER" --data-dir "$data" --sim-seconds 60 --seed 1 --screenshot "$data/end.png" \
  --level-template templates/levels/window_test_level.json "$@" >"$data/out" 2>"$data/err" &
game=$!
# logged TEXT [N]: waits (up to 3 s) until the log holds TEXT at least N times.
logged() {
  for _ in $(seq 30); do
    [ "$(grep -csF "$1" "$data/err")" -ge "${2:-1}" ] && return
    sleep 0.1
  done
}
for _ in $(seq 300); do
  grep -qs LEVEL_START "$data/analytics.jsonl" && break
  kill -0 $game 2>/dev/null || break
  sleep 0.1
done
logged "HandleAdLoaded event received" 2  # the banner and the interstitial
sleep 0.3
xdotool mousemove 100 100
sleep 0.2
source "$STEPS"
xdotool key Escape
wait $game
echo "exit $?" >"$data/drive"
DRIVE

# play NAME STEPS [OPTIONS]: runs the game in $TMP/NAME with the xdotool steps;
# again when parallel X servers race for a display number.
play() {
  local name="$1" steps="$2"
  shift 2
  printf '%s\n' "$steps" >"$TMP/$name.steps"
  for attempt in 1 2 3 4 5; do
    [ "$attempt" -gt 1 ] && sleep 1
    rm -rf "${TMP:?}/$name"
    mkdir -p "$TMP/$name"
    SKEWER="$(realpath "$SKEWER")" STEPS="$TMP/$name.steps" timeout 120 \
      xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 720x1280x24" \
      bash "$TMP/drive.sh" "$TMP/$name" --content "$BUILD/content" "$@" >"$TMP/$name.xvfb" 2>&1
    status=$?
    if [ -s "$TMP/$name/err" ] && ! grep -qs "no display to open the game window" "$TMP/$name/err"; then
      return 0
    fi
    echo "$name: the X server or the game's display did not come up (attempt $attempt," \
      "status $status): $(head -c 300 "$TMP/$name.xvfb" | tr '\n' '|') $(head -c 300 "$TMP/$name/err" 2>/dev/null | tr '\n' '|')" >&2
  done
}
lines() { grep -E "HandleAd(Opened|LeavingApplication|Closed)" "$TMP/$1/err" | sed 's/^\[info\] //'; }

# Tap the strip and leave the page up: the card covers the screen.
play page 'xdotool mousemove 360 1230 click 1; logged "HandleAdLeavingApplication"; sleep 0.3'
if [ "$status" -ne 0 ] && ! [ -s "$TMP/page/err" ]; then
  echo "skipped: Xvfb did not start the game: $(head -3 "$TMP/page.xvfb")"
  exit 0
fi
if grep -q "cannot open the game window\|cannot draw in the game window" "$TMP/page/err"; then
  echo "skipped: no window or OpenGL under Xvfb: $(grep -m1 skewer: "$TMP/page/err")"
  exit 0
fi
grep -qx "exit 0" "$TMP/page/drive" || fail "the game did not quit cleanly: $(cat "$TMP/page/err")"
[ "$(lines page | tr '\n' ' ')" = "HandleAdOpened event received HandleAdLeavingApplication event received " ] ||
  fail "tapping the banner did not open it: $(lines page | tr '\n' '|')"
# The page card: dark over the whole screen, where the level showed sky.
[ "$("$PNG" count "$TMP/page/end.png" 40 300 680 1100 15 15 23 12)" -gt 300000 ] ||
  fail "no page card over the game after the tap"

# Tap the strip, then the page's Close button (top right): the closed event follows.
play closed 'xdotool mousemove 360 1230 click 1; logged "HandleAdOpened"; sleep 0.3
xdotool mousemove 588 80 click 1; logged "HandleAdClosed"'
[ "$(lines closed | tr '\n' ' ')" = "HandleAdOpened event received HandleAdLeavingApplication event received HandleAdClosed event received " ] ||
  fail "the banner's page did not open and close: $(lines closed | tr '\n' '|')"
[ "$("$PNG" count "$TMP/closed/end.png" 40 300 680 1100 15 15 23 12)" -lt 100000 ] ||
  fail "the page card stayed after Close"

# --dev: S writes Screenshots/<w>x<h>_<hour><minute><second>.png in the working folder.
play dev 'xdotool key s; sleep 0.5' --dev
shot="$(ls "$TMP/dev/Screenshots/" 2>/dev/null | head -1)"
[[ "$shot" =~ ^720x1280_[0-9]{3,6}\.png$ ]] || fail "S in --dev wrote no screenshot ($shot): $(grep -i screenshot "$TMP/dev/err")"
[ -n "$shot" ] && [ "$("$PNG" size "$TMP/dev/Screenshots/$shot")" = "720 1280" ] ||
  fail "the S screenshot is not 720x1280"
grep -q "Developer mode" "$TMP/dev/err" || fail "--dev did not say so"
play nodev 'xdotool key s; sleep 0.5'
[ ! -e "$TMP/nodev/Screenshots" ] || fail "S without --dev took a screenshot"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "window_ads: all checks passed"

#!/usr/bin/env bash
# What the interface shows in the window build, read from the screenshots it
# writes with the offscreen video driver (GL with no display): the progress
# strip for a saved level, the coins counter, the transition cover fading out,
# the panels hidden while a level is in play, and the win and lost panels.
#   bash tests/window_hud.sh <path to skewer> <build dir>
# shellcheck source=lib/offscreen_run.sh
source "$(dirname "$0")/lib/offscreen_run.sh"

# shot NAME DATA_DIR SECONDS [options...]: writes $TMP/NAME.png, log in $TMP/NAME.err.
shot() {
  local name="$1" data="$2" seconds="$3"
  shift 3
  "$SKEWER" --sim-seconds "$seconds" --seed 1 --data-dir "$data" --screenshot "$TMP/$name.png" \
    "$@" >"$TMP/$name.out" 2>"$TMP/$name.err"
}

# put_i32 FILE OFFSET VALUE: a little-endian 32-bit value into the save file.
put_i32() {
  local v="$3"
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $(((v >> 8) & 255)) \
    $(((v >> 16) & 255)) $(((v >> 24) & 255)))" |
    dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# Where the record's values sit in the 201-byte save file.
LEVEL_AT=187
COINS_AT=191

# near NAME X Y R G B TOL WHAT: the pixel is within TOL of the colour on every channel.
near() {
  local got
  got="$("$PNG" pixel "$TMP/$1.png" "$2" "$3")" || { fail "$8: cannot read $1.png"; return; }
  read -r r g b _ <<<"$got"
  if [ $((r > $4 ? r - $4 : $4 - r)) -gt "$7" ] || [ $((g > $5 ? g - $5 : $5 - g)) -gt "$7" ] ||
    [ $((b > $6 ? b - $6 : $6 - b)) -gt "$7" ]; then
    fail "$8: pixel ($2, $3) of $1.png is ($r $g $b), wanted about ($4 $5 $6)"
  fi
}

# The first run also tells whether there is GL to run on at all.
if ! shot fresh "$TMP/fresh" 1.5; then
  if grep -q "cannot open the game window\|cannot draw in the game window" "$TMP/fresh.err"; then
    echo "skipped: no OpenGL context with the offscreen driver: $(grep -m1 skewer: "$TMP/fresh.err")"
    exit 0
  fi
  fail "the window run exited non-zero: $(cat "$TMP/fresh.err")"
fi
[ "$("$PNG" size "$TMP/fresh.png")" = "720 1280" ] || fail "the screenshot is not 720x1280"
grep -q "^\[info\] Screenshot: $TMP/fresh.png$" "$TMP/fresh.err" || fail "no screenshot line"

# The progress strip: five slots across the top, 120 px apart, centre line 1172 px up.
# Colours are the strip's (content/templates/ui/hud.json): done, current, to come, boss.
DONE="84 214 120"
CURRENT="255 204 56"
FUTURE="107 117 148"
BOSS="158 51 61"
slot() { echo $((120 + 120 * ($2 - 1))) 1190; }
for s in 1 2 3 4 5; do
  case $s in 1) want=$CURRENT ;; 5) want=$BOSS ;; *) want=$FUTURE ;; esac
  near fresh $(slot fresh $s) $want 12 "a first run, slot $s"
done

# A save file on the third level with 1234 coins.
mkdir -p "$TMP/third"
cp "$TMP/fresh/player.dat" "$TMP/third/player.dat"
put_i32 "$TMP/third/player.dat" $LEVEL_AT 2
put_i32 "$TMP/third/player.dat" $COINS_AT 1234
shot third "$TMP/third" 1.5 || fail "the run on the third level exited non-zero: $(cat "$TMP/third.err")"
grep -q "Save file not found\|could not be read" "$TMP/third.err" && fail "the edited save was not read"
for s in 1 2 3 4 5; do
  case $s in 1 | 2) want=$DONE ;; 3) want=$CURRENT ;; 4) want=$FUTURE ;; 5) want=$BOSS ;; esac
  near third $(slot third $s) $want 12 "the third level, slot $s"
done
# The coins counter (top right, right-aligned): 1234 takes more white than 0.
COINS_BOX="575 1052 685 1098"
white_fresh="$("$PNG" count "$TMP/fresh.png" $COINS_BOX 255 255 255 40)"
white_third="$("$PNG" count "$TMP/third.png" $COINS_BOX 255 255 255 40)"
[ "$white_third" -gt $((white_fresh * 2)) ] && [ "$white_fresh" -gt 20 ] ||
  fail "the coins counter: $white_fresh white pixels for 0 coins, $white_third for 1234"

# The transition cover: opaque in the first frame (1/60 s), faded out by 1.5 s.
shot first "$TMP/fresh" 0.01 || fail "a one-frame run exited non-zero"
dark() { read -r r g b _ <<<"$("$PNG" pixel "$TMP/$1.png" 360 400)"; echo $((r + g + b)); }
[ "$(dark first)" -lt 150 ] || fail "the cover is not over the first frame ($(dark first))"
[ "$(dark fresh)" -gt 400 ] || fail "the cover has not faded out by 1.5 s ($(dark fresh))"

# The win and lost panels' card (dark blue, centre of the screen) is absent in play.
CARD="90 380 630 900"
card="$("$PNG" count "$TMP/fresh.png" $CARD 28 36 61 10)"
[ "$card" -lt 500 ] || fail "a panel card shows in play ($card pixels)"

# The win panel after a won level (the autoplay player takes the shot; the run
# stops once the win is paid out): its card and the green next-level button.
# The window test level's enemy stands straight ahead, one shot away.
LEVEL=templates/levels/window_test_level.json
BUTTON="360 442"
shot won "$TMP/won" 30 --autoplay --levels 1 --level-template $LEVEL ||
  fail "the autoplay run exited non-zero: $(cat "$TMP/won.err")"
grep -q '"result":"won"' "$TMP/won.out" || fail "the autoplay run did not win: $(cat "$TMP/won.out")"
[ "$("$PNG" count "$TMP/won.png" $CARD 28 36 61 10)" -gt 20000 ] || fail "no panel card after the win"
near won $BUTTON $DONE 12 "the win panel's next-level button"

# The lost panel once the untouched enemy walks into the lost wall (about 11 s).
shot lost "$TMP/lost" 13 --level-template $LEVEL || fail "the lost run exited non-zero"
grep -q '"event":"LEVEL_LOST_0"' "$TMP/lost/analytics.jsonl" || fail "the level was not lost"
near lost $BUTTON 255 153 66 12 "the lost panel's try-again button"

# No display and no driver asked for: a clear refusal, not an invisible window.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$SKEWER" --sim-seconds 1 \
  --data-dir "$TMP/nodisplay" >/dev/null 2>"$TMP/nodisplay.err"
status=$?
[ "$status" -eq 1 ] || fail "a run with no display exited $status, wanted 1"
grep -q "^skewer: no display to open the game window on" "$TMP/nodisplay.err" ||
  grep -q "^skewer: cannot open the game window" "$TMP/nodisplay.err" ||
  fail "a run with no display did not say so: $(grep skewer: "$TMP/nodisplay.err")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "window_hud: all checks passed"

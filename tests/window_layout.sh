#!/usr/bin/env bash
# The screen layer fits phones of every shape: it is laid out at 720x1280 and
# scaled by the geometric mean of the width and height ratios. At each window
# size the progress strip is whole and centred, the crosshair rests at the
# centre, the coins counter sits inside the top-right corner and the ad banner
# keeps its share of the bottom edge.
#   bash tests/window_layout.sh <path to skewer> <build dir>
# shellcheck source=lib/offscreen_run.sh
source "$(dirname "$0")/lib/offscreen_run.sh"
near() {  # near FILE X Y R G B TOL WHAT
  local got r g b
  got="$("$PNG" pixel "$1" "$2" "$3")" || { fail "$8: cannot read pixel ($2, $3)"; return; }
  read -r r g b _ <<<"$got"
  if [ $((r > $4 ? r - $4 : $4 - r)) -gt "$7" ] || [ $((g > $5 ? g - $5 : $5 - g)) -gt "$7" ] ||
    [ $((b > $6 ? b - $6 : $6 - b)) -gt "$7" ]; then
    fail "$8: pixel ($2, $3) is ($r $g $b), wanted about ($4 $5 $6)"
  fi
}
# calc EXPR: an awk expression rounded to a whole pixel.
calc() { awk "BEGIN { v = $1; printf \"%d\", (v < 0 ? v - 0.5 : v + 0.5) }"; }

CURRENT="255 204 56"
BOSS="158 51 61"
COIN="255 204 56"
STRIP="37 40 46"
# 9:16 (the reference), 9:19.5, 3:4, and a dense 9:16 drawable (twice the reference).
for size in 720x1280 591x1280 960x1280 1440x2560; do
  w=${size%x*}
  h=${size#*x}
  f="$TMP/$size.png"
  if ! "$SKEWER" --sim-seconds 1.5 --seed 1 --data-dir "$TMP/data$size" --window-size "$size" \
    --screenshot "$f" >"$TMP/$size.out" 2>"$TMP/$size.err"; then
    if grep -q "cannot open the game window\|cannot draw in the game window" "$TMP/$size.err"; then
      echo "skipped: no OpenGL context with the offscreen driver"
      exit 0
    fi
    fail "$size: the run exited non-zero: $(cat "$TMP/$size.err")"
    continue
  fi
  [ "$("$PNG" size "$f")" = "$w $h" ] || fail "$size: the screenshot is $("$PNG" size "$f")"
  s=$(awk "BEGIN { print sqrt(($w / 720.0) * ($h / 1280.0)) }")

  # The strip: 600 units wide, centred, 64 units below the top; its first and
  # boss slots 240 units either side of the centre (read above their labels),
  # both inside the screen.
  y=$(calc "$h - 90 * $s")
  left=$(calc "$w / 2 - 240 * $s")
  right=$(calc "$w / 2 + 240 * $s")
  near "$f" "$left" "$y" $CURRENT 14 "$size: the strip's first slot"
  near "$f" "$right" "$y" $BOSS 14 "$size: the strip's boss slot"
  ends_in=$(awk "BEGIN { print ($w / 2 - 300 * $s >= 0 && $w / 2 + 300 * $s <= $w) }")
  [ "$ends_in" = 1 ] || fail "$size: the strip's ends leave the screen"

  # The crosshair: white arms about the centre, as many left of it as right.
  half=$(calc "40 * $s")
  cx=$((w / 2))
  cy=$((h / 2))
  l=$("$PNG" count "$f" $((cx - half)) $((cy - half)) $((cx - 1)) $((cy + half)) 255 255 255 40)
  r=$("$PNG" count "$f" $((cx + 1)) $((cy - half)) $((cx + half)) $((cy + half)) 255 255 255 40)
  min=$(calc "60 * $s * $s")
  if [ "$l" -lt "$min" ] || [ "$r" -lt "$min" ] || [ $((l > r ? l - r : r - l)) -gt $(((l + r) / 4)) ]; then
    fail "$size: the crosshair is not centred ($l white pixels left of the centre, $r right)"
  fi

  # The coins counter: its coin icon 177 units in from the right edge, 206
  # below the top, and its amount's white digits inside the screen.
  near "$f" "$(calc "$w - 177 * $s")" "$(calc "$h - 206 * $s")" $COIN 14 "$size: the coin icon"
  digits=$("$PNG" count "$f" "$(calc "$w - 120 * $s")" "$(calc "$h - 236 * $s")" $((w - 1)) \
    "$(calc "$h - 176 * $s")" 255 255 255 40)
  [ "$digits" -gt "$(calc "20 * $s * $s")" ] || fail "$size: no coins amount ($digits white pixels)"

  # The ad banner: 640x100 units on the bottom edge, centred (rows below and
  # above its label), and nothing of it just above its top.
  want=$(calc "640 * $s")
  for row in 10 90; do
    y=$(calc "$row * $s")
    n=$("$PNG" count "$f" 0 "$y" $((w - 1)) "$y" $STRIP 14)
    [ $((n > want ? n - want : want - n)) -le 4 ] ||
      fail "$size: the banner is $n pixels wide at row $y, wanted about $want"
    near "$f" "$(calc "$w / 2 - 300 * $s")" "$y" $STRIP 14 "$size: the banner's left part"
    near "$f" "$(calc "$w / 2 + 300 * $s")" "$y" $STRIP 14 "$size: the banner's right part"
  done
  above=$("$PNG" count "$f" 0 "$(calc "110 * $s")" $((w - 1)) "$(calc "110 * $s")" $STRIP 6)
  [ "$above" -lt $((want / 4)) ] || fail "$size: the banner is taller than 100 units"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "window_layout: all checks passed"

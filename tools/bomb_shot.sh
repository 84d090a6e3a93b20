#!/usr/bin/env bash
# Shoots a chain's link in level 7 through real X input and keeps the break and the blast.
#   bash tools/bomb_shot.sh [build dir] [out dir]   (writes OUT/chain_bomb_{break,blast}.png)
#
# Level 7 (--level 6) opens with two chains over the gate, each holding a bomb.
# The press lands in the sky left of the left chain and the drag goes right
# onto its third link: the crosshair goes 1.6 times the pointer's way from the
# press, so a press at X (40, 305) and 92 px of drag put it at (187, 305), and
# the drag crosses no other link on its way. With no window manager the window
# sits at (0, 0), so X and screen pixels match. After the release the S key of
# --dev mode takes a burst of shots (about three a second under llvmpipe);
# the break is the first with the bomb off its hook, the blast the one richest
# in both flame and smoke on the ground. KEEP=1 keeps the burst to look at.
set -u
BUILD="$(realpath "${1:-build}")"
OUT="$(realpath -m "${2:-docs}")"
SKEWER="$BUILD/skewer"
PNG="$BUILD/png_tool"
for tool in xvfb-run xauth xdotool; do
  command -v "$tool" >/dev/null || { echo "bomb_shot: $tool is not installed" >&2; exit 1; }
done
TMP="$(mktemp -d)"
if [ -n "${KEEP:-}" ]; then
  echo "bomb_shot: the burst is kept in $TMP/run/shots"
else
  trap 'rm -rf "$TMP"' EXIT
fi
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"

cat >"$TMP/drive.sh" <<'DRIVE'
set -u
data="$1"
cd "$data"
"$SKEWER" --dev --level 6 --seed 1 --sim-seconds 60 --data-dir "$data" \
  --content "$CONTENT" >"$data/out" 2>"$data/err" &
game=$!
for _ in $(seq 300); do
  grep -qs LEVEL_START "$data/analytics.jsonl" && break
  kill -0 $game 2>/dev/null || break
  sleep 0.1
done
sleep 1.2
xdotool mousemove 100 100
sleep 0.2
# shot NAME: S, then the new file in Screenshots/ becomes shots/NAME.png.
mkdir -p shots
shot() {
  xdotool key s
  for _ in $(seq 40); do
    f="$(ls Screenshots/*.png 2>/dev/null | head -1)"
    [ -n "$f" ] && { sleep 0.05; mv "$f" "shots/$1.png"; return; }
    sleep 0.025
  done
}
xdotool mousemove 40 305
sleep 0.2
xdotool mousedown 1
sleep 0.2
for i in $(seq 1 12); do
  xdotool mousemove $((40 + 92 * i / 12)) 305
  sleep 0.04
done
sleep 0.6
shot locked
xdotool mouseup 1
for i in $(seq -w 1 30); do
  shot "after_$i"
  sleep 0.05
done
xdotool key Escape
wait $game
echo "exit $?" >"$data/drive"
DRIVE

for attempt in 1 2 3; do
  rm -rf "${TMP:?}/run"
  mkdir -p "$TMP/run"
  SKEWER="$SKEWER" CONTENT="$BUILD/content" timeout 180 \
    xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 720x1280x24" \
    bash "$TMP/drive.sh" "$TMP/run" >"$TMP/xvfb.log" 2>&1
  [ -s "$TMP/run/err" ] && ! grep -qs "no display" "$TMP/run/err" && break
  echo "bomb_shot: the X server did not come up (attempt $attempt)" >&2
done
S="$TMP/run/shots"
[ -f "$S/locked.png" ] || { echo "bomb_shot: no screenshot from the game; see $TMP/run/err" >&2; exit 1; }
# Regions in screen pixels counted from the bottom (the game's y): the lowest
# links and the bomb hanging on the left chain, and the ground under it.
count() { "$PNG" count "$1" "${@:2}" 2>/dev/null || echo 0; }
red="$(count "$S/locked.png" 170 954 205 994 200 30 30 50)"
hung="$(count "$S/locked.png" 150 810 230 885 15 15 15 40)"
echo "bomb_shot: $red red pixels on the locked link, $hung of the hanging bomb"
[ "$red" -gt 20 ] || { echo "bomb_shot: the drag did not lock the link" >&2; exit 1; }
brk="" blast="" best=0
for f in "$S"/after_*.png; do
  if [ -z "$brk" ]; then
    [ "$(count "$f" 150 810 230 885 15 15 15 40)" -lt $((hung * 9 / 10)) ] && brk="$f"
    continue
  fi
  # An explosion reads as flame and smoke together: the frame richest in both.
  fire="$(count "$f" 0 420 400 700 255 250 150 60)"
  smoke="$(count "$f" 0 420 400 700 105 102 97 25)"
  both=$((fire < smoke ? fire : smoke))
  [ "$both" -gt "$best" ] && { best=$both; blast="$f"; }
done
[ -n "$brk" ] || { echo "bomb_shot: the bomb never left its hook" >&2; exit 1; }
[ "$best" -gt 2000 ] || { echo "bomb_shot: no explosion on the ground after the drop" >&2; exit 1; }
echo "bomb_shot: break $(basename "$brk"), blast $(basename "$blast") ($best px of flame and smoke)"
mkdir -p "$OUT"
"$PNG" scale "$brk" "$OUT/chain_bomb_break.png" 360 640
"$PNG" scale "$blast" "$OUT/chain_bomb_blast.png" 360 640
echo "bomb_shot: wrote $OUT/chain_bomb_break.png and $OUT/chain_bomb_blast.png"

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
# --dev mode takes a burst of shots (five or six a second under llvmpipe);
# the break is the first with the bomb half off its hook and no fire yet
# (else the run is made again), the blast the one richest in flame and smoke
# on the ground. KEEP=1 keeps the burst to look at.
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
# shot NAME: S, then the file the game logs as written becomes shots/NAME.png.
mkdir -p shots
taken=0
shot() {
  xdotool key s
  taken=$((taken + 1))
  for _ in $(seq 100); do
    [ "$(grep -c "Screenshot: " "$data/err")" -ge "$taken" ] && break
    sleep 0.01
  done
  f="$(grep "Screenshot: " "$data/err" | tail -1 | sed 's/.*Screenshot: //')"
  [ -f "$f" ] && mv "$f" "shots/$1.png"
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
done
xdotool key Escape
wait $game
echo "exit $?" >"$data/drive"
DRIVE

# play: one run of the game in $TMP/run; again when the X server or the
# game's display did not come up (parallel X servers race for a number).
play() {
  for attempt in 1 2 3; do
    rm -rf "${TMP:?}/run"
    mkdir -p "$TMP/run"
    SKEWER="$SKEWER" CONTENT="$BUILD/content" timeout 180 \
      xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 720x1280x24" \
      bash "$TMP/drive.sh" "$TMP/run" >"$TMP/xvfb.log" 2>&1
    [ -s "$TMP/run/err" ] && ! grep -qs "no display" "$TMP/run/err" && return
    echo "bomb_shot: the X server did not come up (attempt $attempt)" >&2
  done
}
# Regions in screen pixels counted from the bottom (the game's y): the locked
# link and the bomb hanging on the left chain, and the ground under it.
count() { "$PNG" count "$1" "${@:2}" 2>/dev/null || echo 0; }
fire() { count "$1" 0 420 400 700 255 250 150 60; }
smoke() { count "$1" 0 420 400 700 105 102 97 25; }
# pick: sets brk and blast from the burst of $S. Status 2 when the burst
# missed the fall (the first shot with the bomb off its hook already burns).
pick() {
  red="$(count "$S/locked.png" 170 954 205 994 200 30 30 50)"
  hung="$(count "$S/locked.png" 150 810 230 885 15 15 15 40)"
  calm="$(fire "$S/locked.png")"
  echo "bomb_shot: $red red pixels on the locked link, $hung of the hanging bomb"
  [ "$red" -gt 20 ] || { echo "bomb_shot: the drag did not lock the link" >&2; return 1; }
  brk="" blast="" best=0
  for f in "$S"/after_*.png; do
    if [ -z "$brk" ]; then
      [ "$(count "$f" 150 810 230 885 15 15 15 40)" -lt $((hung / 2)) ] || continue
      [ "$(fire "$f")" -lt $((calm * 2 + 500)) ] || return 2
      brk="$f"
      continue
    fi
    # An explosion reads as flame and smoke together: the shot richest in both.
    local both
    both="$(fire "$f")"
    [ "$(smoke "$f")" -lt "$both" ] && both="$(smoke "$f")"
    [ "$both" -gt "$best" ] && { best=$both; blast="$f"; }
  done
  [ -n "$brk" ] || { echo "bomb_shot: the bomb never left its hook" >&2; return 1; }
  [ "$best" -gt 2000 ] || { echo "bomb_shot: no explosion on the ground after the drop" >&2; return 1; }
}
S="$TMP/run/shots"
for run in 1 2 3 4; do
  play
  if ! [ -f "$S/locked.png" ]; then
    echo "bomb_shot: no screenshot from the game; its log ends:" >&2
    tail -5 "$TMP/run/err" >&2
    exit 1
  fi
  pick
  status=$?
  [ "$status" -eq 2 ] || break
  echo "bomb_shot: the shots missed the bomb in the air (run $run); again" >&2
done
[ "$status" -eq 0 ] || exit 1
echo "bomb_shot: break $(basename "$brk"), blast $(basename "$blast") ($best px of flame and smoke)"
mkdir -p "$OUT"
"$PNG" scale "$brk" "$OUT/chain_bomb_break.png" 360 640
"$PNG" scale "$blast" "$OUT/chain_bomb_blast.png" 360 640
echo "bomb_shot: wrote $OUT/chain_bomb_break.png and $OUT/chain_bomb_blast.png"

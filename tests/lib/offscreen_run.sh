# Sourced by the window tests that render with SDL's offscreen driver (GL with
# no display): takes <path to skewer> [build dir], sets SKEWER, BUILD, PNG
# (png_tool) and TMP (removed at exit), and gives fail(), which counts into
# failures.
set -u
SKEWER="$1"
BUILD="${2:-$(dirname "$1")}"
PNG="$BUILD/png_tool"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
export SDL_VIDEODRIVER=offscreen
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

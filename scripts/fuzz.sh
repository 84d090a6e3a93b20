#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan+UBSan, in build-fuzz/)
# and runs each for SECONDS. Each starts from its seed corpus in fuzz/corpus/
# (the content loader also from every JSON file of content/). A finding stops
# the run with status 1 and is kept in build-fuzz/findings/; turn each into a
# regression test.   bash scripts/fuzz.sh SECONDS [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:?usage: scripts/fuzz.sh SECONDS [JOBS]}"
JOBS="${2:-$(nproc)}"
BUILD=build-fuzz
case "$SECONDS_EACH" in
  '' | *[!0-9]*) echo "fuzz: SECONDS must be a whole number (got '$SECONDS_EACH')" >&2; exit 2 ;;
esac
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DSKEWER_FUZZ=ON -DSKEWER_TESTS=OFF \
  -DSKEWER_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for src in fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$BUILD/findings"
status=0
for t in "${targets[@]}"; do
  corpus="$BUILD/corpus/$t"
  mkdir -p "$corpus"
  cp -n fuzz/corpus/"$t"/* "$corpus"/ 2>/dev/null || true
  if [ "$t" = content_loader ]; then
    find content -name '*.json' | while read -r f; do cp -n "$f" "$corpus/seed-${f//\//_}"; done
  fi
  echo "fuzz: $t for ${SECONDS_EACH} s from $(ls "$corpus" | wc -l) inputs"
  if ! "$BUILD/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$BUILD/findings/$t-" "$corpus" 2>"$BUILD/fuzz_$t.log"; then
    echo "fuzz: $t found a problem; see $BUILD/fuzz_$t.log and $BUILD/findings/" >&2
    tail -40 "$BUILD/fuzz_$t.log" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units|^Done' "$BUILD/fuzz_$t.log" | sed "s/^/fuzz: $t: /"
  fi
done
exit "$status"

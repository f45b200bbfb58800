#!/usr/bin/env bash
# Builds the readers' fuzz targets (clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs them.
#
#   bash tools/fuzz.sh                      every target, 60 seconds each
#   bash tools/fuzz.sh TARGET [SECONDS]     one target, 600 seconds by default
#   bash tools/fuzz.sh --list               the targets
#
# Each target starts from its seeds (files of the assembled game folder and
# the tests' fixtures), its regression inputs and the corpus of earlier runs
# (build-fuzz/fuzz/TARGET/corpus). An input that crashes, hangs (10 s,
# FUZZ_TIMEOUT) or leaks is copied to tests/fuzz/regressions/TARGET/, where
# the normal test suite replays it on every run once the reader is mended.
# More libFuzzer options: FUZZ_OPTIONS="-runs=1000000 -max_len=65536".
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export TILLVANE_BUILD_DIR="${TILLVANE_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
BUILD="$TILLVANE_BUILD_DIR"

if [ "${1:-}" = "--list" ]; then
  ls "$BUILD"/fuzz/*.target 2>/dev/null | sed 's#.*/##; s#\.target$##' || echo "(configure first: bash tools/fuzz.sh)"
  exit 0
fi

TARGET="${1:-}"
SECONDS_EACH="${2:-}"
[ -n "$SECONDS_EACH" ] || { [ -n "$TARGET" ] && SECONDS_EACH=600 || SECONDS_EACH=60; }

export CC="${CC:-clang}" CXX="${CXX:-clang++}"
export TILLVANE_EXTRA_PACKAGES="clang libclang-rt-dev"
export TILLVANE_CMAKE_ARGS="-DTILLVANE_FUZZ=ON -DTILLVANE_TESTS=OFF -DTILLVANE_BENCH=OFF ${TILLVANE_CMAKE_ARGS:-}"
[ -n "$TARGET" ] && export TILLVANE_BUILD_TARGETS="fuzz_$TARGET"
source "$ROOT/tools/setup.sh"

run_target() {
  local name="$1" secs="$2"
  local work="$BUILD/fuzz/$name" regress="$ROOT/tests/fuzz/regressions/$name"
  [ -f "$BUILD/fuzz/$name.target" ] || { echo "no fuzz target named $name (bash tools/fuzz.sh --list)"; return 2; }
  local GAME_DIR="" DICT="" SEEDS="" MAX_LEN=""
  source "$BUILD/fuzz/$name.target"
  mkdir -p "$work/corpus" "$work/artifacts" "$regress"
  rm -rf "$work/seeds" && mkdir -p "$work/seeds"
  local glob path
  for glob in $SEEDS; do
    [ "${glob:0:1}" = "/" ] || glob="$GAME_DIR/$glob"
    for path in $glob; do
      [ -f "$path" ] && cp "$path" "$work/seeds/$(echo "${path#"$GAME_DIR"/}" | tr '/' '_')"
    done
  done

  local options=(-max_total_time="$secs" -timeout="${FUZZ_TIMEOUT:-10}" -print_final_stats=1
                 -artifact_prefix="$work/artifacts/")
  [ -n "$DICT" ] && options+=(-dict="$DICT")
  # Readers of lists: inputs large enough to fill their tables.
  [ -n "$MAX_LEN" ] && options+=(-max_len="$MAX_LEN")
  echo "== $name: $secs s"
  local status=0
  # shellcheck disable=SC2086
  "$BUILD/tests/fuzz/fuzz_$name" "${options[@]}" ${FUZZ_OPTIONS:-} \
      "$work/corpus" "$work/seeds" "$regress" >"$work/log.txt" 2>&1 || status=$?

  local runs cov
  runs="$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$work/log.txt" | grep -o '[0-9]*$' || true)"
  cov="$(grep -ao 'cov: [0-9]* ft: [0-9]*' "$work/log.txt" | tail -1 || true)"
  echo "$name: ${runs:-?} runs in $secs s, $cov, corpus $(ls "$work/corpus" | wc -l) files, exit $status"
  local found=0 artifact
  for artifact in "$work"/artifacts/*; do
    [ -f "$artifact" ] || continue
    cp "$artifact" "$regress/"
    echo "  found: tests/fuzz/regressions/$name/$(basename "$artifact")"
    rm -f "$artifact"
    found=1
  done
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    grep -aE 'ERROR|SUMMARY|fuzz check failed|Test unit written' "$work/log.txt" | head -20 || true
    echo "  log: $work/log.txt"
    return 1
  fi
  return 0
}

failed=0
if [ -n "$TARGET" ]; then
  run_target "$TARGET" "$SECONDS_EACH" || failed=1
else
  for target_file in "$BUILD"/fuzz/*.target; do
    name="$(basename "$target_file" .target)"
    run_target "$name" "$SECONDS_EACH" || failed=1
  done
fi
exit "$failed"

#!/usr/bin/env bash
# Times a frame of the sample yard at 1280x720 on the software rasteriser
# (headless: Mesa's llvmpipe) three ways, in interleaved rounds:
#   shipped     the game folder as built (block-compressed textures, which
#               the GPU layer decodes at upload on a software rasteriser)
#   plain       a copy whose textures are plain texels of the same sizes
#               (make_plain_textures)
#   compressed  the shipped folder with decoding forced off
#               (TILLVANE_SOFTWARE_TEXTURES=0): blocks sampled as blocks
# A frame's time is (time of a run of LONG frames - time of a run of SHORT
# frames) / (LONG - SHORT), so start-up and shut-down cancel out; each
# figure is the median of the rounds. Prints shipped / plain (goal: at most
# 1.3) and compressed / plain.
#
#   bash tools/bench_yard_frames.sh [rounds]     (default 3; builds nothing)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TILLVANE_BUILD_DIR:-$ROOT/build}"
ROUNDS="${1:-3}"
SHORT=10
LONG=40
GAME="$BUILD/core/app/tillvane"
PLAIN_TOOL="$BUILD/tools/make_plain_textures"
for f in "$GAME" "$PLAIN_TOOL" "$BUILD/game/ar.cfg"; do
  [ -e "$f" ] || { echo "missing $f: build first (cmake --build $BUILD)" >&2; exit 1; }
done

WORK="$(mktemp -d "${TMPDIR:-/tmp}/tillvane_frames.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
cp -r "$BUILD/game" "$WORK/shipped"
"$PLAIN_TOOL" "$BUILD/game" "$WORK/plain" >/dev/null
# Straight into the yard: the sample "ar.cfg" opens the front end.
for folder in shipped plain; do
  sed -i 's/^StartMenu [0-9]*\r$/StartMenu 0\r/' "$WORK/$folder/ar.cfg"
done

# run FOLDER FRAMES [VAR=value...]: seconds the game took.
run() {
  local folder="$1" frames="$2"
  shift 2
  mkdir -p "$WORK/user" "$WORK/runtime"
  local start end
  start=$(date +%s%N)
  env SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null XDG_DATA_HOME="$WORK/user" XDG_RUNTIME_DIR="$WORK/runtime" "$@" \
    "$GAME" --data "$WORK/$folder" --frames "$frames" --size 1280x720 --fixed-dt 0.02 --seed 1 >/dev/null 2>&1
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", (b - a) / 1e9 }'
}

declare -A FOLDER=([shipped]=shipped [plain]=plain [compressed]=shipped)
declare -A EXTRA=([shipped]="" [plain]="" [compressed]="TILLVANE_SOFTWARE_TEXTURES=0")
WAYS=(plain shipped compressed)
declare -A FRAME_MS

# One untimed run of each way writes the shader caches.
for way in "${WAYS[@]}"; do run "${FOLDER[$way]}" 2 ${EXTRA[$way]} >/dev/null; done

for round in $(seq "$ROUNDS"); do
  for way in "${WAYS[@]}"; do
    short=$(run "${FOLDER[$way]}" "$SHORT" ${EXTRA[$way]})
    long=$(run "${FOLDER[$way]}" "$LONG" ${EXTRA[$way]})
    ms=$(awk -v s="$short" -v l="$long" -v n=$((LONG - SHORT)) 'BEGIN { printf "%.3f", (l - s) * 1000 / n }')
    FRAME_MS[$way]="${FRAME_MS[$way]:-} $ms"
    echo "round $round: $way $ms ms a frame"
  done
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
plain=$(echo "${FRAME_MS[plain]}" | median)
shipped=$(echo "${FRAME_MS[shipped]}" | median)
compressed=$(echo "${FRAME_MS[compressed]}" | median)
echo "Sample yard at 1280x720, median of $ROUNDS rounds: plain $plain ms, shipped $shipped ms, compressed $compressed ms a frame"
awk -v s="$shipped" -v c="$compressed" -v p="$plain" \
  'BEGIN { printf "shipped / plain = %.2f\ncompressed / plain = %.2f\n", s / p, c / p }'

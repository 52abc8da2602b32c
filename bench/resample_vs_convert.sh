#!/usr/bin/env bash
# Times our Lanczos3 reduction of a 6000 x 4000 RGB image to 3000 x 2000 (resample_bench, one
# worker per core) against ImageMagick's
#   convert IN.ppm -filter Lanczos -resize 3000x2000 OUT.ppm
# in the same run, and prints the ratio (ours / convert; the target is at most 2). Each side is
# timed three times and the best time kept, which damps the noise of a shared machine.
# Usage: bench/resample_vs_convert.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
RUNS=3

# The Debian binary itself, so that no wrapper on the PATH is timed with it.
find_convert() {
  for c in convert-im6.q16 /usr/bin/convert-im6.q16 /usr/bin/convert; do
    if command -v "$c" >/dev/null 2>&1; then command -v "$c"; return 0; fi
  done
  return 1
}
if ! CONVERT=$(find_convert); then
  echo "ImageMagick is missing; installing the Debian package imagemagick" >&2
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends imagemagick >&2
  CONVERT=$(find_convert)
fi

cmake --build "$BUILD_DIR" --target resample_bench >/dev/null
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

"$CONVERT" -size 6000x4000 gradient:navy-orange -depth 8 "$WORK/in.ppm"

best_convert=""
for _ in $(seq "$RUNS"); do
  start=$(date +%s.%N)
  "$CONVERT" "$WORK/in.ppm" -filter Lanczos -resize 3000x2000 "$WORK/out.ppm"
  end=$(date +%s.%N)
  best_convert=$(awk -v s="$start" -v e="$end" -v b="$best_convert" \
    'BEGIN { t = (e - s) * 1000; print (b == "" || t < b) ? t : b }')
done
size=$("$CONVERT" "$WORK/out.ppm" -format '%wx%h' info:)
[ "$size" = "3000x2000" ] || { echo "convert produced $size, expected 3000x2000" >&2; exit 1; }

ours=$("$BUILD_DIR/bench/resample_bench" \
  --benchmark_filter='BM_Lanczos3/sw:6000/sh:4000/tw:3000/th:2000/workers:0/' \
  --benchmark_repetitions="$RUNS" --benchmark_format=csv 2>/dev/null |
  awk -F, '/workers:0\/real_time"?,/ && !/_mean|_median|_stddev|_cv/ { if (best == "" || $3 < best) best = $3 } END { print best }')
[ -n "$ours" ] || { echo "resample_bench gave no time" >&2; exit 1; }

printf 'ImageMagick convert (best of %d): %8.1f ms  (%s)\n' "$RUNS" "$best_convert" "$("$CONVERT" -version | head -1)"
printf 'Mondoray Lanczos3    (best of %d): %8.1f ms  (%d worker threads)\n' "$RUNS" "$ours" "$(nproc)"
awk -v o="$ours" -v c="$best_convert" 'BEGIN { printf "ratio ours / convert: %.2f (target <= 2)\n", o / c }'

#!/usr/bin/env bash
# Runs one fuzz target for a while on a corpus seeded from the sample files (and seeds/).
#   cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
#         -DMONDORAY_BUILD_FUZZERS=ON -DMONDORAY_BUILD_TESTS=OFF -DMONDORAY_BUILD_BENCH=OFF
#   ninja -C build-fuzz fuzz_tiff && fuzz/run.sh tiff 300
# Crashing inputs land in build-fuzz/findings/READER/; keep each as a regression case in
# tests/imagefiles/fuzz_regressions/.
set -euo pipefail
cd "$(dirname "$0")/.."
reader=$1
seconds=$2
samples=${3:-../shared/samples}
build=${BUILD_DIR:-build-fuzz}
# Seconds before an input counts as a hang; on a loaded machine 10 s stopped a run on an input
# that takes 0.4 s alone.
timeout=${FUZZ_TIMEOUT:-30}
corpus=$build/corpus/$reader
findings=$build/findings/$reader
mkdir -p "$corpus" "$findings"

case $reader in
  png) ext="png" ;;
  gif) ext="gif" ;;
  bmp) ext="bmp" ;;
  ico) ext="ico" ;;
  tiff) ext="tif tiff" ;;
  raw) ext="cr2 crw nef" ;;
  wmf) ext="wmf" ;;
  emf) ext="emf" ;;
  jpeg) ext="jpg jpeg" ;;
  heif) ext="heic heif avif" ;;
  webp) ext="webp" ;;
  jxl) ext="jxl" ;;
  *) echo "unknown reader $reader" >&2; exit 2 ;;
esac
for e in $ext; do
  find "$samples" samples -iname "*.$e" -size -300k -exec cp -n {} "$corpus/" \; 2>/dev/null || true
  # Large files seed as their first 64 KiB: headers and the start of the data.
  find "$samples" -iname "*.$e" -size +299k | while read -r f; do
    head -c 65536 "$f" >"$corpus/head-$(basename "$f")"
  done
done
[ -d fuzz/seeds/$reader ] && cp -n fuzz/seeds/$reader/* "$corpus/"
if [ "$reader" = tiff ] && command -v tiffcp >/dev/null; then
  # Layouts the samples lack: tiles, separate planes, other compressions.
  src=$samples/formats/tiff16_rgb_deflate_video001_150x103.tiff
  tiffcp -t -c lzw "$src" "$corpus/tiled-lzw.tif" || true
  tiffcp -8 "$src" "$corpus/bigtiff.tif" || true
  small=$corpus/rgb8.tif
  tiffcrop -U px -X 64 -Y 48 "$samples/photos/kodim02_768x512_lzw.tif" "$small" || true
  tiffcp -p separate -c packbits -r 16 "$small" "$corpus/planes.tif" || true
  tiffcp -t -p separate -c zip "$small" "$corpus/tiled-planes.tif" || true
  tiffcp -c jpeg -r 16 "$small" "$corpus/ycbcr-jpeg.tif" || true
fi
LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
  "$build/fuzz_$reader" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout="$timeout" -print_final_stats=1 \
  -artifact_prefix="$findings/" "$corpus"

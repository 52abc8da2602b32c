#!/usr/bin/env bash
# Converts the 24 MP sample photo JPEG -> JPEG at quality 90 with mondoray-cli and, in the same
# run, with bare libjpeg-turbo (djpeg | cjpeg) and the ImageMagick and GraphicsMagick chains that
# come closest to it. Reports whole-process wall times (medians, the tools taking turns), their
# ratios and mondoray-cli's peak memory per pixel.
#   bench/convert_vs_tools.sh [PHOTO]      environment: CLI=build/mondoray-cli RUNS=5
set -euo pipefail
cd "$(dirname "$0")/.."
IN=${1:-../shared/samples/exif_jpeg/sony_ilce6000_6000x4000.jpg}
CLI=${CLI:-build/mondoray-cli}
RUNS=${RUNS:-5}
IM=/usr/bin/convert  # ImageMagick itself, not a wrapper earlier on the PATH
GM=/usr/bin/gm

. bench/turns.sh
missing=()
command -v djpeg >/dev/null && command -v cjpeg >/dev/null || missing+=(libjpeg-turbo-progs)
[ -x "$IM" ] || missing+=(imagemagick)
[ -x "$GM" ] || missing+=(graphicsmagick)
[ -x /usr/bin/time ] || missing+=(time)
install_missing "${missing[@]}"
[ -x "$CLI" ] || { echo "build $CLI first (ninja -C build mondoray-cli)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

run_mondoray() { "$CLI" convert --quiet --overwrite --quality 90 -o "$tmp/mondoray.jpg" "$IN"; }
run_libjpeg() { djpeg "$IN" | cjpeg -quality 90 >"$tmp/libjpeg.jpg"; }
run_im() { "$IM" "$IN" -auto-level -colorspace Gray -equalize -quality 90 "$tmp/im.jpg"; }
run_gm() { "$GM" convert "$IN" -normalize -colorspace Gray -equalize -quality 90 "$tmp/gm.jpg"; }
tools=(mondoray libjpeg im gm)

take_turns "$RUNS" "${tools[@]}"
# mondoray-cli again, run after run: on a virtual machine that hands freed memory back to its host,
# a process that starts right after others have exited pays for fresh memory pages; run after run
# it reuses the pages it just freed. The turn-taking median above is the figure that counts.
back=""
for ((i = 0; i < RUNS; i++)); do back+="$(seconds run_mondoray) "; done
back_med=$(tr ' ' '\n' <<<"$back" | grep . | median)

pixels=$("$CLI" info "$IN" | awk '/^width:/ {w = $2} /^height:/ {h = $2} END {print w * h}')
peak_kb=$(/usr/bin/time -v "$CLI" convert --quiet --overwrite --quality 90 -o "$tmp/mondoray.jpg" "$IN" 2>&1 |
  awk '/Maximum resident set size/ {print $NF}')

echo "photo: $IN ($(awk -v p="$pixels" 'BEGIN {printf "%.1f", p / 1e6}') MP), medians of $RUNS runs, cores: $(nproc)"
printf '  %-54s %7.3f s\n' "mondoray-cli convert --quality 90" "${med[mondoray]}" \
  "djpeg | cjpeg -quality 90" "${med[libjpeg]}" \
  "ImageMagick -auto-level -colorspace Gray -equalize" "${med[im]}" \
  "GraphicsMagick -normalize -colorspace Gray -equalize" "${med[gm]}"
echo "  mondoray-cli runs, in turn with the others: ${times[mondoray]}"
printf '  %-54s %7.3f s  (ratio to libjpeg %s)\n' "mondoray-cli convert, run after run" "$back_med" \
  "$(ratio "$back_med" "${med[libjpeg]}")"
echo "  mondoray / libjpeg:        $(ratio "${med[mondoray]}" "${med[libjpeg]}")  (target <= 2.2)"
echo "  mondoray / ImageMagick:    $(ratio "${med[mondoray]}" "${med[im]}")  (target < 1)"
echo "  mondoray / GraphicsMagick: $(ratio "${med[mondoray]}" "${med[gm]}")  (target < 1)"
echo "  peak memory: $((peak_kb / 1024)) MB = $(awk -v k="$peak_kb" -v p="$pixels" 'BEGIN {printf "%.1f", k * 1024 / p}') bytes per pixel  (target <= 8)"

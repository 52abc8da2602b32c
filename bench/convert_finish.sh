#!/usr/bin/env bash
# convert against convert --grain and convert --tone on the same photo, in one run, taking turns:
# each finishing step is to cost at most 15 % more than the plain conversion. Also checks that
# strength 0 of either gives the plain conversion's bytes.
#   bench/convert_finish.sh [PHOTO] [GRAIN] [TONE]      environment: BUILD=build RUNS=7
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/turns.sh
IN=${1:-../shared/samples/exif_jpeg/sony_ilce6000_6000x4000.jpg}
GRAIN=${2:-size=1.2,strength=40,bias=50}
TONE=${3:-preset=selenium,strength=60}
BUILD=${BUILD:-build}
RUNS=${RUNS:-7}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

convert() { "$BUILD"/mondoray-cli convert --quiet --overwrite "$@" "$IN"; }
run_convert() { convert -o "$tmp/plain.jpg"; }
run_grain() { convert -o "$tmp/grain.jpg" --grain "$GRAIN"; }
run_tone() { convert -o "$tmp/tone.jpg" --tone "$TONE"; }
take_turns "$RUNS" convert grain tone
convert -o "$tmp/grain0.jpg" --grain strength=0
convert -o "$tmp/tone0.jpg" --tone preset=sepia,strength=0
cmp -s "$tmp/plain.jpg" "$tmp/grain0.jpg" || { echo "grain of strength 0 changed the bytes" >&2; exit 1; }
cmp -s "$tmp/plain.jpg" "$tmp/tone0.jpg" || { echo "toning of strength 0 changed the bytes" >&2; exit 1; }
echo "photo: $IN (load average: $(cut -d' ' -f1-3 /proc/loadavg)); grain: $GRAIN; tone: $TONE"
extra_over convert grain tone

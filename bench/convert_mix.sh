#!/usr/bin/env bash
# convert against convert --mix on the same photo, in one run, taking turns: the black-and-white
# mix takes the place of the grey step and is to cost at most 5 % more than the plain conversion.
# Also checks that --mix with the default mix gives the plain conversion's bytes.
#   bench/convert_mix.sh [PHOTO] [MIX]      environment: BUILD=build RUNS=7
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/turns.sh
IN=${1:-../shared/samples/exif_jpeg/sony_ilce6000_6000x4000.jpg}
MIX=${2:-film=tri-x-400,filter=red,blue=-40}
BUILD=${BUILD:-build}
RUNS=${RUNS:-7}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

convert() { "$BUILD"/mondoray-cli convert --quiet --overwrite "$@" "$IN"; }
run_convert() { convert -o "$tmp/plain.jpg"; }
run_mix() { convert -o "$tmp/mix.jpg" --mix "$MIX"; }
take_turns "$RUNS" convert mix
convert -o "$tmp/default.jpg" --mix base=luminance
cmp -s "$tmp/plain.jpg" "$tmp/default.jpg" || { echo "the default mix changed the bytes" >&2; exit 1; }
echo "photo: $IN (load average: $(cut -d' ' -f1-3 /proc/loadavg)); mix: $MIX"
extra_over convert mix

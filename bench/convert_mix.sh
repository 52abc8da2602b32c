#!/usr/bin/env bash
# convert against convert --mix on the same photo, in one run, taking turns: the black-and-white
# mix takes the place of the grey step and is to cost at most 5 % more than the plain conversion.
# Also checks that --mix with the default mix gives the plain conversion's bytes.
#   bench/convert_mix.sh [PHOTO] [MIX]      environment: BUILD=build RUNS=7
set -euo pipefail
cd "$(dirname "$0")/.."
IN=${1:-../shared/samples/exif_jpeg/sony_ilce6000_6000x4000.jpg}
MIX=${2:-film=tri-x-400,filter=red,blue=-40}
BUILD=${BUILD:-build}
RUNS=${RUNS:-7}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

ms() {  # wall milliseconds of one run of "$@"
  local start end
  start=$(date +%s%N)
  "$@"
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000))"
}
plain=()
mixed=()
for ((i = 0; i < RUNS; i++)); do
  plain+=("$(ms "$BUILD"/mondoray-cli convert --quiet --overwrite -o "$tmp/plain.jpg" "$IN")")
  mixed+=("$(ms "$BUILD"/mondoray-cli convert --quiet --overwrite -o "$tmp/mix.jpg" --mix "$MIX" "$IN")")
done
"$BUILD"/mondoray-cli convert --quiet --overwrite -o "$tmp/default.jpg" --mix base=luminance "$IN"
cmp -s "$tmp/plain.jpg" "$tmp/default.jpg" || { echo "the default mix changed the bytes" >&2; exit 1; }
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
least() { printf '%s\n' "$@" | sort -n | head -1; }
p=$(median "${plain[@]}")
m=$(median "${mixed[@]}")
echo "photo: $IN"
echo "convert:                $p ms median, $(least "${plain[@]}") ms fastest (runs: ${plain[*]})"
echo "convert --mix $MIX: $m ms median, $(least "${mixed[@]}") ms fastest (runs: ${mixed[*]})"
# On a shared machine the fastest runs are the ones least disturbed.
awk -v p="$p" -v m="$m" -v pl="$(least "${plain[@]}")" -v ml="$(least "${mixed[@]}")" \
  'BEGIN {printf "extra: %+.1f %% of the median, %+.1f %% of the fastest\n", (m - p) * 100 / p, (ml - pl) * 100 / pl}'

#!/usr/bin/env bash
# convert against convert --grain and convert --tone on the same photo, in one run, taking turns:
# each finishing step is to cost at most 15 % more than the plain conversion. Also checks that
# strength 0 of either gives the plain conversion's bytes.
#   bench/convert_finish.sh [PHOTO] [GRAIN] [TONE]      environment: BUILD=build RUNS=7
set -euo pipefail
cd "$(dirname "$0")/.."
IN=${1:-../shared/samples/exif_jpeg/sony_ilce6000_6000x4000.jpg}
GRAIN=${2:-size=1.2,strength=40,bias=50}
TONE=${3:-preset=selenium,strength=60}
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
convert() { "$BUILD"/mondoray-cli convert --quiet --overwrite "$@" "$IN"; }
plain=()
grained=()
toned=()
for ((i = 0; i < RUNS; i++)); do
  plain+=("$(ms convert -o "$tmp/plain.jpg")")
  grained+=("$(ms convert -o "$tmp/grain.jpg" --grain "$GRAIN")")
  toned+=("$(ms convert -o "$tmp/tone.jpg" --tone "$TONE")")
done
convert -o "$tmp/grain0.jpg" --grain strength=0
convert -o "$tmp/tone0.jpg" --tone preset=sepia,strength=0
cmp -s "$tmp/plain.jpg" "$tmp/grain0.jpg" || { echo "grain of strength 0 changed the bytes" >&2; exit 1; }
cmp -s "$tmp/plain.jpg" "$tmp/tone0.jpg" || { echo "toning of strength 0 changed the bytes" >&2; exit 1; }
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
p=$(median "${plain[@]}")
g=$(median "${grained[@]}")
t=$(median "${toned[@]}")
echo "photo: $IN (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
echo "convert:                 $p ms (runs: ${plain[*]})"
echo "convert --grain $GRAIN: $g ms (runs: ${grained[*]})"
echo "convert --tone $TONE: $t ms (runs: ${toned[*]})"
awk -v p="$p" -v g="$g" -v t="$t" 'BEGIN {printf "extra: grain %+.1f %%, tone %+.1f %%\n", (g - p) * 100 / p, (t - p) * 100 / p}'

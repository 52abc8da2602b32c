#!/usr/bin/env bash
# The desktop window against mondoray-cli on the same photo, in one run, taking turns: the
# window's time from the open command to the grey picture painted (it encodes no JPEG) against
# the whole `mondoray-cli convert`; then the window's repaint, zoom and memory figures.
#   bench/window_vs_cli.sh [PHOTO]      environment: BUILD=build RUNS=5
set -euo pipefail
cd "$(dirname "$0")/.."
IN=${1:-../shared/samples/exif_jpeg/sony_ilce6000_6000x4000.jpg}
BUILD=${BUILD:-build}
RUNS=${RUNS:-5}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

window=()
cli=()
for ((i = 0; i < RUNS; i++)); do
  window+=("$("$BUILD"/window_timings "$IN" 1 2>/dev/null | awk -F': ' '/^open to grey/ {print $2 + 0}')")
  start=$(date +%s%N)
  "$BUILD"/mondoray-cli convert --quiet --overwrite -o "$tmp/out.jpg" "$IN"
  end=$(date +%s%N)
  cli+=("$(( (end - start) / 1000000 ))")
done
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
echo "window, open to grey picture painted: $(median "${window[@]}") ms (runs: ${window[*]})"
echo "mondoray-cli convert:                 $(median "${cli[@]}") ms (runs: ${cli[*]})"
"$BUILD"/window_timings "$IN" 1 2>/dev/null | grep -v '^open to grey'

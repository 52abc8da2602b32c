#!/usr/bin/env bash
# convert against convert --recipe of an empty recipe on the same photo, in one run, taking
# turns: replaying a recipe is to cost nothing beyond its edits, so the two times should agree
# within the noise of the machine.
#   bench/convert_recipe.sh [PHOTO]      environment: BUILD=build RUNS=5
set -euo pipefail
cd "$(dirname "$0")/.."
IN=${1:-../shared/samples/exif_jpeg/sony_ilce6000_6000x4000.jpg}
BUILD=${BUILD:-build}
RUNS=${RUNS:-5}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf 'mondoray-recipe 1\n# no edits: the cost of reading and replaying a recipe alone\n' >"$tmp/empty.recipe"

ms() {  # wall milliseconds of one run of "$@"
  local start end
  start=$(date +%s%N)
  "$@"
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000))"
}
plain=()
recipe=()
for ((i = 0; i < RUNS; i++)); do
  plain+=("$(ms "$BUILD"/mondoray-cli convert --quiet --overwrite -o "$tmp/plain.jpg" "$IN")")
  recipe+=("$(ms "$BUILD"/mondoray-cli convert --quiet --overwrite -o "$tmp/recipe.jpg" --recipe "$tmp/empty.recipe" "$IN")")
done
cmp -s "$tmp/plain.jpg" "$tmp/recipe.jpg" || { echo "the outputs differ" >&2; exit 1; }
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
echo "photo: $IN"
echo "convert:                         $(median "${plain[@]}") ms (runs: ${plain[*]})"
echo "convert --recipe (empty recipe): $(median "${recipe[@]}") ms (runs: ${recipe[*]})"

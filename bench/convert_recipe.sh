#!/usr/bin/env bash
# convert against convert --recipe of an empty recipe on the same photo, in one run, taking
# turns: replaying a recipe is to cost nothing beyond its edits, so the two times should agree
# within the noise of the machine.
#   bench/convert_recipe.sh [PHOTO]      environment: BUILD=build RUNS=5
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/turns.sh
IN=${1:-../shared/samples/exif_jpeg/sony_ilce6000_6000x4000.jpg}
BUILD=${BUILD:-build}
RUNS=${RUNS:-5}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf 'mondoray-recipe 1\n# no edits: the cost of reading and replaying a recipe alone\n' >"$tmp/empty.recipe"

run_convert() { "$BUILD"/mondoray-cli convert --quiet --overwrite -o "$tmp/plain.jpg" "$IN"; }
run_recipe() { "$BUILD"/mondoray-cli convert --quiet --overwrite -o "$tmp/recipe.jpg" --recipe "$tmp/empty.recipe" "$IN"; }
take_turns "$RUNS" convert recipe
cmp -s "$tmp/plain.jpg" "$tmp/recipe.jpg" || { echo "the outputs differ" >&2; exit 1; }
echo "photo: $IN (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
extra_over convert recipe

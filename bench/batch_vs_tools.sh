#!/usr/bin/env bash
# A batch: COPIES copies of the 24 MP sample photo JPEG -> JPEG at quality 90 with
# `mondoray-cli convert --jobs 2` and `--jobs 1`, and in the same run with two bare libjpeg-turbo
# pipelines (djpeg | cjpeg) side by side, each taking half the files. Reports whole-batch wall
# times (medians, the three taking turns), their ratios and mondoray-cli's peak memory.
#   bench/batch_vs_tools.sh [PHOTO]      environment: CLI=build/mondoray-cli RUNS=5 COPIES=6
set -euo pipefail
cd "$(dirname "$0")/.."
IN=${1:-../shared/samples/exif_jpeg/sony_ilce6000_6000x4000.jpg}
CLI=${CLI:-build/mondoray-cli}
RUNS=${RUNS:-5}
COPIES=${COPIES:-6}

. bench/turns.sh
missing=()
command -v djpeg >/dev/null && command -v cjpeg >/dev/null || missing+=(libjpeg-turbo-progs)
[ -x /usr/bin/time ] || missing+=(time)
install_missing "${missing[@]}"
[ -x "$CLI" ] || { echo "build $CLI first (ninja -C build mondoray-cli)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/in" "$tmp/out"
files=()
for ((i = 1; i <= COPIES; i++)); do
  cp "$IN" "$tmp/in/photo$i.jpg"
  files+=("$tmp/in/photo$i.jpg")
done

run_jobs2() { "$CLI" convert --quiet --overwrite --quality 90 --jobs 2 --out-dir "$tmp/out" "${files[@]}"; }
run_jobs1() { "$CLI" convert --quiet --overwrite --quality 90 --jobs 1 --out-dir "$tmp/out" "${files[@]}"; }
run_default() { "$CLI" convert --quiet --overwrite --quality 90 --out-dir "$tmp/out" "${files[@]}"; }
pipeline() {  # every second file from $1 on
  for ((i = $1; i < ${#files[@]}; i += 2)); do djpeg "${files[$i]}" | cjpeg -quality 90 >"$tmp/out/lj$i.jpg"; done
}
run_libjpeg() {
  pipeline 0 &
  pipeline 1 &
  wait
}
tools=(jobs2 jobs1 default libjpeg)

take_turns "$RUNS" "${tools[@]}"

pixels=$("$CLI" info "$IN" | awk '/^width:/ {w = $2} /^height:/ {h = $2} END {print w * h}')
peak_kb=$(/usr/bin/time -v "$CLI" convert --quiet --overwrite --quality 90 --jobs 2 --out-dir "$tmp/out" "${files[@]}" 2>&1 |
  awk '/Maximum resident set size/ {print $NF}')

echo "photo: $IN ($(awk -v p="$pixels" 'BEGIN {printf "%.1f", p / 1e6}') MP) x $COPIES, medians of $RUNS runs, cores: $(nproc)"
printf '  %-46s %7.3f s\n' "mondoray-cli convert --jobs 2" "${med[jobs2]}" \
  "mondoray-cli convert --jobs 1" "${med[jobs1]}" \
  "mondoray-cli convert (default jobs)" "${med[default]}" \
  "two djpeg | cjpeg -quality 90 side by side" "${med[libjpeg]}"
for t in "${tools[@]}"; do echo "  runs of $t: ${times[$t]}"; done
echo "  --jobs 2 / libjpeg:        $(ratio "${med[jobs2]}" "${med[libjpeg]}")  (target <= 2.5)"
echo "  --jobs 2 / --jobs 1:       $(ratio "${med[jobs2]}" "${med[jobs1]}")  (below 1: two files at a time pay)"
echo "  peak memory, --jobs 2: $((peak_kb / 1024)) MB = $(awk -v k="$peak_kb" -v p="$pixels" 'BEGIN {printf "%.1f", k * 1024 / p}') bytes per pixel of one photo"

#!/usr/bin/env bash
# Peak memory of `mondoray-cli convert --files-from` against the length of its list: the same
# small sample under SMALL and then LARGE names (symlinks), converted into a scratch folder. The
# names are streamed, so the peak should hardly move with the list.
#   bench/files_from_memory.sh      environment: BUILD=build SMALL=100 LARGE=10000 JOBS=2
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
SMALL=${SMALL:-100}
LARGE=${LARGE:-10000}
JOBS=${JOBS:-2}
SAMPLE=$PWD/samples/bmp32_topdown_rose_16x12.bmp
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mkdir "$tmp/in"
# One process for all the links (a loop of ln takes minutes); it writes their NUL list.
perl -e 'for my $i (0 .. $ARGV[2] - 1) { my $n = "$ARGV[1]/photo-$i.bmp"; symlink($ARGV[0], $n) or die "$n: $!\n";
  print "$n\0" }' "$SAMPLE" "$tmp/in" "$LARGE" >"$tmp/names"

run() {
  local count=$1
  rm -rf "$tmp/out" && mkdir "$tmp/out"
  head -z -n "$count" "$tmp/names" >"$tmp/list"
  /usr/bin/time -v "$BUILD"/mondoray-cli convert --quiet --jobs "$JOBS" --null --files-from "$tmp/list" \
    --out-dir "$tmp/out" --report "$tmp/report.jsonl" 2>"$tmp/time"
  local converted
  converted=$(grep -c '"status":"done"' "$tmp/report.jsonl")
  [ "$converted" -eq "$count" ] || { echo "only $converted of $count converted" >&2; exit 1; }
  awk -F': ' -v n="$count" '/Maximum resident set size/ {rss = $2} /Elapsed \(wall clock\)/ {t = $2}
    END {printf "%6d names: peak RSS %6d KiB, %s wall\n", n, rss, t}' "$tmp/time"
}
run "$SMALL"
run "$LARGE"

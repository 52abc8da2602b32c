#!/usr/bin/env bash
# Reading today's formats, measured beside their own tools in one run (medians, taking turns):
#  - a 12 MP HEIC: mondoray-cli convert against heif-convert decoding it to a JPEG plus
#    mondoray-cli convert of the same photo as a JPEG (reading HEIF should add nothing beyond
#    its decoding);
#  - a 24 MP JPEG carrying an Adobe RGB (1998)-compatible profile against the same photo
#    untagged (what converting the profile to sRGB adds).
#   bench/modern_vs_tools.sh [JPEG_12MP] [JPEG_24MP]     environment: CLI=build/mondoray-cli RUNS=5
set -euo pipefail
cd "$(dirname "$0")/.."
IN12=${1:-../shared/samples/exif_jpeg/xiaomi_mia3_4000x3000.jpg}
IN24=${2:-../shared/samples/exif_jpeg/sony_ilce6000_6000x4000.jpg}
CLI=${CLI:-build/mondoray-cli}
RUNS=${RUNS:-5}

. bench/turns.sh
missing=()
command -v heif-enc >/dev/null && command -v heif-convert >/dev/null || missing+=(libheif-examples)
command -v jpgicc >/dev/null || missing+=(liblcms2-utils)
command -v jpegtran >/dev/null || missing+=(libjpeg-turbo-progs)
install_missing "${missing[@]}"
[ -x "$CLI" ] || { echo "build $CLI first (ninja -C build mondoray-cli)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
heif-enc -q 90 -o "$tmp/photo12.heic" "$IN12" >/dev/null
cp "$IN12" "$tmp/photo12.jpg"
# The 24 MP photo moved into the wide-gamut space with its profile embedded, at high quality,
# and the same file without the profile (the same coded pixels, losslessly copied).
jpgicc -q95 -t1 -osamples/a98_compatible.icc -e "$IN24" "$tmp/tagged24.jpg" >/dev/null
jpegtran -copy none "$tmp/tagged24.jpg" >"$tmp/plain24.jpg"

run_heic() { "$CLI" convert --quiet --overwrite -o "$tmp/heic_bw.jpg" "$tmp/photo12.heic"; }
run_heifconvert() { heif-convert -q 90 "$tmp/photo12.heic" "$tmp/decoded.jpg" >/dev/null; }
run_jpeg12() { "$CLI" convert --quiet --overwrite -o "$tmp/jpeg12_bw.jpg" "$tmp/photo12.jpg"; }
run_tagged() { "$CLI" convert --quiet --overwrite -o "$tmp/tagged_bw.jpg" "$tmp/tagged24.jpg"; }
run_plain() { "$CLI" convert --quiet --overwrite -o "$tmp/plain_bw.jpg" "$tmp/plain24.jpg"; }
tools=(heic heifconvert jpeg12 tagged plain)

take_turns "$RUNS" "${tools[@]}"
budget=$(awk -v a="${med[heifconvert]}" -v b="${med[jpeg12]}" 'BEGIN {printf "%.3f", a + b}')
echo "medians of $RUNS runs, cores: $(nproc)"
printf '  %-58s %7.3f s\n' "mondoray-cli convert, 12 MP HEIC" "${med[heic]}" \
  "heif-convert HEIC -> JPEG" "${med[heifconvert]}" \
  "mondoray-cli convert, the same photo as JPEG" "${med[jpeg12]}" \
  "mondoray-cli convert, 24 MP JPEG with an A98 profile" "${med[tagged]}" \
  "mondoray-cli convert, the same JPEG untagged" "${med[plain]}"
echo "  HEIC / (heif-convert + JPEG convert): $(ratio "${med[heic]}" "$budget")  (target <= 1)"
echo "  tagged / untagged:                    $(ratio "${med[tagged]}" "${med[plain]}")  (target <= 1.05)"

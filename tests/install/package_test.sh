#!/usr/bin/env bash
# Usage: package_test.sh SOURCE_DIR BUILD_DIR APP_ID
# Builds the Debian package from the test build (scripts/package-deb.sh --from-build), unpacks it
# into a temporary root and uses it from there: the programs, their modules, the desktop entry,
# the AppStream file, the manual pages and the completion, and the dependencies it declares.
# Exits 77 (skipped) where dpkg-deb is missing.
set -euo pipefail
src=$1 build=$2 id=$3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is missing: no package test"; exit 77; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! "$src/scripts/package-deb.sh" --from-build "$build" --out-dir "$tmp" >"$tmp/package.log" 2>&1; then
  cat "$tmp/package.log" >&2
  fail "scripts/package-deb.sh --from-build $build failed"
fi
debs=("$tmp"/mondoray_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single mondoray_*.deb in $tmp"
deb=${debs[0]}
field() { dpkg-deb --field "$deb" "$1"; }
version=$(field Version)
[ "$(basename "$deb")" = "mondoray_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "$(basename "$deb") is not named after the package's version $version"

# Everything under /usr, and nothing of the build: no tests, static libraries or headers.
stray=$(dpkg-deb --contents "$deb" | awk '{print $6}' |
  grep -vE '^\./(usr/)?$' | grep -vE '^\./usr/(bin|lib|share)/' || true)
[ -z "$stray" ] || fail "files outside /usr/bin, /usr/lib and /usr/share: $stray"
built=$(dpkg-deb --contents "$deb" | awk '{print $6}' | grep -E '_tests|_bench|_replay|\.a$|\.h$|/include/' || true)
[ -z "$built" ] || fail "build products in the package: $built"

root=$tmp/root
dpkg-deb --extract "$deb" "$root"
cli=$root/usr/bin/mondoray-cli
[ -x "$cli" ] && [ -x "$root/usr/bin/mondoray" ] || fail "usr/bin lacks mondoray or mondoray-cli"
[ "$("$cli" --version)" = "mondoray-cli $version" ] || fail "mondoray-cli --version says $("$cli" --version), the package $version"

# Each codec module from its place beside the extracted programs: a reader for each one that
# reads, and PDF, which is only written.
mkdir "$tmp/out"
while read -r sample format; do
  if ! "$cli" convert --quiet --format "$format" --out-dir "$tmp/out" "$src/samples/$sample" >"$tmp/convert.log" 2>&1; then
    cat "$tmp/convert.log" >&2
    fail "the extracted mondoray-cli could not convert $sample to $format"
  fi
  [ -s "$tmp/out/${sample%.*}_bw.$format" ] || fail "no ${sample%.*}_bw.$format from $sample"
done <<'EOF'
tiff16_gray_video001_150x103.tiff jpg
heic_p3_coffee_600x400.heic jpg
webp_coffee_600x400.webp png
jxl_coffee_600x400.jxl jpg
wmf_burger_vector.wmf jpg
png16_rgb_cr2_64x48.png pdf
EOF
# Camera raw last: the sample is large, so it is only opened.
"$cli" info "$src/samples/raw_canon_eos30d_3504x2336.cr2" >"$tmp/info.log" 2>&1 ||
  { cat "$tmp/info.log" >&2; fail "the extracted mondoray-cli could not read a camera raw file"; }

# The desktop entry starts an installed program and names an installed icon; the AppStream
# file belongs to it.
desktop=$root/usr/share/applications/$id.desktop
[ -f "$desktop" ] || fail "usr/share/applications/$id.desktop is missing"
report=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$report" ] || fail "desktop-file-validate: $report"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/usr/bin/$exec_program" ] || fail "Exec=$exec_program is not in usr/bin"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] &&
  [ -f "$root/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "Icon=$icon is not installed in hicolor"
[ -f "$root/usr/share/metainfo/$id.metainfo.xml" ] || fail "usr/share/metainfo/$id.metainfo.xml is missing"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate-tree --no-net "$root" >"$tmp/appstream.log" 2>&1 ||
    { cat "$tmp/appstream.log" >&2; fail "appstreamcli validate-tree on the package's files"; }
fi

# Manual pages as man reads them, the completion as bash-completion loads it, the documents.
for program in mondoray mondoray-cli; do
  page=$root/usr/share/man/man1/$program.1.gz
  [ -f "$page" ] || fail "usr/share/man/man1/$program.1.gz is missing"
  MANPATH=$root/usr/share/man man -w "$program" >/dev/null 2>&1 || fail "man does not find $program"
  [ -n "$(MANWIDTH=80 man -l "$page" 2>/dev/null)" ] || fail "man renders nothing of $program.1.gz"
done
completion=$root/usr/share/bash-completion/completions/mondoray-cli
bash -c 'source "$1" && complete -p mondoray-cli' _ "$completion" >/dev/null ||
  fail "usr/share/bash-completion/completions/mondoray-cli does not register for mondoray-cli"
doc=$root/usr/share/doc/mondoray
for file in copyright README.md changelog.gz manual.html; do [ -s "$doc/$file" ] || fail "usr/share/doc/mondoray/$file is missing"; done
head -1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in Debian's machine-readable format"

# The dependencies: Qt and every codec module's libraries (by the packages that hold them here),
# the metafile module's as Recommends only, and nothing of the build.
depends=$(field Depends) recommends=$(field Recommends)
has() { [[ ", $1," == *", $2 "* || ", $1," == *", $2,"* ]]; }
owner() { dpkg -S "$1" 2>/dev/null | sed -n '1s/:.*//p' || true; }
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6; do
  has "$depends" "$package" || fail "Depends lacks $package: $depends"
done
private=$(dirname "$(readlink -f "$cli")")
while read -r module libraries field; do
  [ -f "$private/$module" ] || fail "$module is not beside the programs"
  for library in $libraries; do  # a soname's start
    # Reading ldd to its end: an early exit would break its pipe.
    path=$(ldd "$private/$module" | awk -v lib="$library" 'index($1, lib) == 1 && !found {print $3; found = 1}')
    [ -n "$path" ] || fail "$module does not link $library"
    package=$(owner "$(readlink -f "$path")")
    [ -n "$package" ] || package=$(owner "$path")
    [ -n "$package" ] || fail "no installed package holds $path"
    case $field in
      Depends) has "$depends" "$package" || fail "Depends lacks $package ($library of $module): $depends" ;;
      Recommends)
        has "$recommends" "$package" || fail "Recommends lacks $package ($library of $module): $recommends"
        ! has "$depends" "$package" || fail "$package ($library of the optional $module) is in Depends" ;;
    esac
  done
done <<'EOF'
mondoray_tiff.so libtiff.so Depends
mondoray_pdf.so libhpdf- Depends
mondoray_raw.so libraw_r.so Depends
mondoray_heif.so libheif.so Depends
mondoray_webp.so libwebp.so Depends
mondoray_jxl.so libjxl.so Depends
mondoray_metafile.so libwmf- Recommends
mondoray_metafile.so librsvg-2.so Recommends
mondoray_metafile.so libemf2svg.so Recommends
EOF
has "$recommends" fonts-urw-base35 || fail "Recommends lacks fonts-urw-base35 (the metafile module's fonts)"
[[ "$depends, $recommends" != *-dev[\ ,]* ]] || fail "a development package among the dependencies: $depends; $recommends"

echo "package $(basename "$deb"): Depends: $depends"
echo "Recommends: $recommends"

#!/usr/bin/env bash
# Builds the Debian package mondoray_VERSION_ARCH.deb from a Release build.
#
#   scripts/package-deb.sh [--build-dir DIR] [--out-dir DIR] [--from-build DIR]
#
# By default it configures and builds build-release (Release, installed under /usr, with Debian's
# hardening flags) and writes the package into the source folder. --from-build packages an
# already built tree as it is, without configuring or building it (the package test does this
# with the test build, so that CI does not build everything twice). When lintian is installed,
# the package is checked and any error fails the script.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$src/build-release
out=$src
configure=true
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) build=$2; shift 2 ;;
    --from-build) build=$2; configure=false; shift 2 ;;
    --out-dir) out=$2; shift 2 ;;
    -h | --help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "package-deb.sh: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done
for tool in dpkg-deb dpkg-shlibdeps dpkg-architecture; do
  command -v "$tool" >/dev/null || { echo "package-deb.sh: $tool is missing (package dpkg-dev)" >&2; exit 1; }
done

if $configure; then
  # Debian's hardening flags (stack protector, fortified calls, read-only relocations, bind now)
  # without -g and -O2: the Release flags that follow choose the optimisation, and the package
  # is stripped anyway.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  flags() { dpkg-buildflags --get "$1" | tr ' ' '\n' | grep -vxE -- '-g|-O2' | paste -sd ' '; }
  CFLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" CXXFLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    LDFLAGS="$(flags LDFLAGS)" \
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR=lib \
      -DMONDORAY_BUILD_TESTS=OFF -DMONDORAY_BUILD_BENCH=OFF -DMONDORAY_BUILD_APP=ON
  cmake --build "$build"
fi

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(cache_value CMAKE_PROJECT_VERSION)
home_page=$(cache_value MONDORAY_HOME_PAGE)
[ -n "$version" ] || { echo "package-deb.sh: $build is not a configured build tree" >&2; exit 1; }
grep -qx 'MONDORAY_BUILD_APP:BOOL=ON' "$build/CMakeCache.txt" ||
  { echo "package-deb.sh: $build is built without the desktop program" >&2; exit 1; }
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
maintainer="Mondoray developers <developers@mondoray.example.org>"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Where dpkg-shlibdeps expects a package's files.
root=$work/debian/mondoray
# The files of the package (/usr whatever prefix the tree was configured with), stripped.
DESTDIR=$root cmake --install "$build" --prefix /usr --strip >"$work/install.log" ||
  { cat "$work/install.log" >&2; exit 1; }
private_dir=$(dirname "$(readlink -f "$root/usr/bin/mondoray-cli")")
# What dh_strip leaves out too: the compiler's identification.
find "$private_dir" -type f -exec strip --remove-section=.comment --remove-section=.note {} +

# Modules are loaded, not run: plain files like any shared object.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
find "$root/usr/bin" "$private_dir" -type f ! -name '*.so' -exec chmod 0755 {} +
find "$root/usr/share/man" -type f -name '*.[0-9]' -exec gzip -9n {} +

doc=$root/usr/share/doc/mondoray
install -d -m 0755 "$doc"
install -m 0644 "$src/README.md" "$doc/README.md"
install -m 0644 "$src/packaging/copyright" "$doc/copyright"
# A native package's changelog; its date is the last commit's, so the same sources give the same
# package.
stamp=$(git -C "$src" log -1 --format=%ct 2>/dev/null || date +%s)
{
  echo "mondoray ($version) unstable; urgency=medium"
  echo
  echo "  * Release $version."
  echo
  echo " -- $maintainer  $(LC_ALL=C date -u -R -d "@$stamp")"
} | gzip -9n >"$doc/changelog.gz"
chmod 0644 "$doc/changelog.gz"

# Depends from the libraries the programs and modules link. The metafile module (WMF, EMF) is the
# one optional module: without its libraries only those files fail to open, so they are
# Recommends, and so are the fonts it draws text with.
modules=()
recommended=()
for module in "$private_dir"/*.so; do
  case $(basename "$module") in
    mondoray_metafile.so) recommended+=("-e$module") ;;
    *) modules+=("-e$module") ;;
  esac
done
# dpkg-shlibdeps finds the package's root by its DEBIAN folder.
install -d -m 0755 "$root/DEBIAN"
printf 'Source: mondoray\n\nPackage: mondoray\nArchitecture: any\n' >"$work/debian/control"
# Modules take the core from the program that loads them, so their core symbols are found in no
# library: that warning (bit 0) is expected and left out.
(cd "$work" && dpkg-shlibdeps --warnings=6 -O -pshlibs \
  -e"$private_dir/mondoray" -e"$private_dir/mondoray-cli" "${modules[@]}" \
  -dRecommends "${recommended[@]}") >"$work/substvars"
substvar() { sed -n "s/^shlibs:$1=//p" "$work/substvars"; }
depends=$(substvar Depends)
recommends=$(substvar Recommends)
# Qt's own dialog texts in the user's language; the metafile module's fonts.
recommends="${recommends:+$recommends, }qt6-translations-l10n, fonts-urw-base35"
[ -n "$depends" ] || { echo "package-deb.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

(cd "$root" && find usr -type f | LC_ALL=C sort | xargs -d '\n' md5sum) \
  >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/md5sums"
cat >"$root/DEBIAN/control" <<EOF
Package: mondoray
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Recommends: $recommends
Section: graphics
Priority: optional
Homepage: $home_page
Description: turn colour photographs into optimised black-and-white images
 Mondoray opens a colour photo and at once converts it by a fixed chain of
 automatic corrections (channel balance, depth correction, grey conversion by
 luminance, contrast equalisation) into a black-and-white image, which can
 then be refined with one-shot filters, a tone curve, resizing, quarter turns
 and cropping, and saved as JPEG, TIFF, BMP, PDF or PNG.
 .
 It reads JPEG, HEIF (HEIC), AVIF, WebP, JPEG XL, PNG, TIFF, camera raw, GIF,
 BMP, ICO, WMF and EMF files. The package holds the desktop program mondoray
 and the command-line program mondoray-cli for batch conversion.
EOF
chmod 0644 "$root/DEBIAN/control"

mkdir -p "$out"
deb=$out/mondoray_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
if command -v lintian >/dev/null; then
  # Errors fail the package; warnings are shown.
  lintian --fail-on error "$deb" >&2
fi

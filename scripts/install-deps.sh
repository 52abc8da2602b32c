#!/usr/bin/env bash
# Installs the Debian 12 packages the build, tests and benchmarks need. The metafile reader
# needs the URW base fonts: without any font it refuses metafiles that select one. The desktop
# program needs Qt 6 (its icons are SVG; lupdate and lrelease from qt6-l10n-tools, which CMake
# finds through qt6-tools-dev, keep and build its English translation); Xvfb and ImageMagick
# serve the screenshot checks; man checks the manual pages; the HEIF, WebP and JPEG XL tools and
# transicc give the tests reference decodings; jq and GNU parallel run the README's recipes for
# many files. dpkg-dev,
# lintian, appstream and python3 build and check the Debian package and the desktop metadata.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  build-essential cmake pkg-config ninja-build \
  libgtest-dev libgmock-dev googletest libbenchmark-dev nlohmann-json3-dev \
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libtiff-dev libgif-dev \
  libraw-dev libexiv2-dev libheif-dev libwebp-dev libjxl-dev liblcms2-dev libhpdf-dev libwmf-dev libemf2svg-dev librsvg2-dev fonts-urw-base35 \
  libjpeg-turbo-progs libtiff-tools libheif-examples webp libjxl-tools liblcms2-utils poppler-utils man-db jq parallel \
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-translations-l10n qt6-tools-dev qt6-l10n-tools cmark-gfm desktop-file-utils xvfb xauth imagemagick \
  dpkg-dev lintian appstream python3

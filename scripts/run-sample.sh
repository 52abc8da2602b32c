#!/usr/bin/env bash
# First run on a fresh machine: installs the dependencies, builds, and runs the main job on the
# shipped sample photo; the desktop program is built too (start it with build/mondoray PHOTO).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" --target mondoray-cli mondoray
mkdir -p out
"$BUILD_DIR"/mondoray-cli convert --overwrite --out-dir out samples/coffee_600x400.png

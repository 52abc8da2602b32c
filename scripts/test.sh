#!/usr/bin/env bash
# Configures, builds and runs every test, then the README's recipes for many machines on ssh and a
# one-node Slurm cluster (their daemons need root: sudo otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
./scripts/install-test-deps.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
tests/cluster/prove_recipes.sh "$BUILD_DIR/mondoray-cli"

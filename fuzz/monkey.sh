#!/usr/bin/env bash
# Runs the window's random user on an AddressSanitizer/UBSan build for a number of minutes.
#   fuzz/monkey.sh 30 [seed]
# The build goes to build-asan (BUILD_DIR); a sanitizer report stops the run with the seed and
# the last actions printed, so that the same seed replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-30}
seed=${2:-$RANDOM$RANDOM}
build=${BUILD_DIR:-build-asan}
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMONDORAY_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined"
fi
ninja -C "$build" mondoray_window_monkey
# Qt's own leaks at exit are not ours; memory errors and undefined behaviour are.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
log=$build/monkey-$seed.log
echo "seed $seed, $minutes minutes, log $log"
if "$build/mondoray_window_monkey" --seed "$seed" --minutes "$minutes" >"$log" 2>&1; then
  tail -n 1 "$log"
else
  status=$?
  tail -n 60 "$log"
  echo "the monkey stopped with status $status (seed $seed)" >&2
  exit "$status"
fi

#!/usr/bin/env bash
# build-target.sh BUILD_DIR TARGET: configures BUILD_DIR once (RelWithDebInfo)
# and builds TARGET in it; for the benchmarks' run scripts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target "$2" -j "$(nproc)" >/dev/null

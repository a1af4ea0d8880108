#!/usr/bin/env bash
# run.sh [BUILD_DIR] [ROUNDS] [--quick]: builds bench_pop3 and runs it (needs
# root for dovecot, python3 for poplib and the delaying relay, and
# /usr/bin/time for the wall time of the whole run). Prints, per case and link
# (20 ms and 50 ms round trip), the pair-by-pair time ratios ours/poplib, the
# median time, bytes on the socket, round trips and peak memory of each, and
# at the end the median ratios against the goals.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shift || true
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target bench_pop3 -j "$(nproc)" >/dev/null
exec /usr/bin/time -v "$build/bin/bench_pop3" "$@"

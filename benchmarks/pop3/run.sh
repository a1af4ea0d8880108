#!/usr/bin/env bash
# run.sh [BUILD_DIR]: builds bench_pop3 and runs it (needs root for dovecot).
# Prints wall time and bytes moved for our client and Python's poplib, and
# the ratios ours/poplib, for a first check of 1,000 new messages and a
# re-check of an unchanged 5,000-message mailbox; then the peak-memory rise
# while reading a message with a 50 MB attachment.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target bench_pop3 -j "$(nproc)" >/dev/null
exec "$build/bin/bench_pop3"

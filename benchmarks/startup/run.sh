#!/usr/bin/env bash
# run.sh [BUILD_DIR] [RUNS] [ACCOUNTS]: builds the program and measures, over
# RUNS fresh starts (default 7) on a private Xvfb with a tray host, a fresh
# config and no accounts (or ACCOUNTS account records), the time from the
# splash window closing to the tray icon docked. Prints every run and the
# median against the goal: 150 ms, 2 s with account records. Needs Xvfb,
# trayer and python3 with python3-xlib.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-7}
accounts=${3:-0}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
targets=(nimbrelle)
known=$(cmake --build "$build" --target help)
for lib in glimmet zephcase; do
  if grep -q "^$lib:" <<<"$known"; then targets+=("$lib"); fi
done
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)" >/dev/null
exec /usr/bin/python3 "$root/benchmarks/startup/startup_observer.py" "$build/bin/nimbrelle" "$runs" "$accounts"

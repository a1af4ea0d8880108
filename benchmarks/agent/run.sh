#!/usr/bin/env bash
# run.sh BUILD_DIR [seconds]: the idle character's CPU use. First the real
# program on a private Xvfb with a tray host, the program's and the X
# server's CPU from /proc over phases of `seconds` (default 60, at least 45)
# visible and hidden; then the character alone in a small host, offscreen
# and on Xvfb; last the memory of a character resized up to the size cap.
# Needs Xvfb, trayer, xdotool and python3 with python3-xlib.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?build folder}
secs=${2:-60}
targets=(nimbrelle bench_agent bench_agent_memory)
known=$(cmake --build "$build" --target help)
for lib in glimmet zephcase; do
  if grep -q "^$lib:" <<<"$known"; then targets+=("$lib"); fi
done
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)" >/dev/null
echo "== the program"
/usr/bin/python3 "$root/benchmarks/agent/program_cpu.py" "$build/bin/nimbrelle" "$secs"
echo "== the character alone"
QT_QPA_PLATFORM=offscreen "$build/bin/bench_agent" "$secs"
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" env QT_QPA_PLATFORM=xcb "$build/bin/bench_agent" "$secs"
QT_QPA_PLATFORM=offscreen "$build/bin/bench_agent_memory"

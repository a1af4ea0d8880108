#!/usr/bin/env bash
# run.sh BUILD_DIR [seconds]: the character's CPU use offscreen and on a real
# X server (Xvfb), then the memory of a character resized up to the size cap.
set -euo pipefail
build=${1:?build folder}
secs=${2:-20}
QT_QPA_PLATFORM=offscreen "$build/bin/bench_agent" "$secs"
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" env QT_QPA_PLATFORM=xcb "$build/bin/bench_agent" "$secs"
QT_QPA_PLATFORM=offscreen "$build/bin/bench_agent_memory"

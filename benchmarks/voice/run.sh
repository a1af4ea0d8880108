#!/usr/bin/env bash
# run.sh BUILD_DIR: recognition of the program's commands in synthetic
# voices, rejection of other speech, key release to Command latency and CPU,
# through a private PulseAudio daemon (started by the benchmark itself).
set -euo pipefail
build=${1:?build folder}
QT_QPA_PLATFORM=offscreen "$build/bin/bench_voice"

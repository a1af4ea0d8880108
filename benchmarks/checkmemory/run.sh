#!/usr/bin/env bash
# run.sh [BUILD_DIR [MESSAGES [MEGABYTES]]]: builds bench_check_memory and runs
# it (needs root for dovecot). Prints the peak RSS of the program's process
# after its first check of MESSAGES new messages (default 2000) of MEGABYTES
# each (default 1), against the goal of 300 MB.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
"$here/../build-target.sh" "$build" bench_check_memory
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} exec "$build/bin/bench_check_memory" "${2:-2000}" "${3:-1}"

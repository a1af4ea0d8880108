#!/usr/bin/env bash
# run.sh [BUILD_DIR [LARGEST]]: builds bench_decoding and runs it. Prints, per
# decoder and input shape, the decode time per MB at 10 KB, 100 KB, 1 MB and
# 10 MB (up to LARGEST bytes) and the ratio of the slowest to the fastest
# (flat: close to 1).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
"$here/../build-target.sh" "$build" bench_decoding
exec "$build/bin/bench_decoding" "${@:2}"

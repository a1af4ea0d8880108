#!/usr/bin/env bash
# run.sh [BUILD_DIR [COUNTS...]]: builds bench_account_load and runs it on
# settings files of COUNTS account records (default 1000 2000 4000 10000).
# Prints the CPU and wall time of loading the account list and of saving it
# again (the passwords then protected), and checks that every record is kept as it is; exits 1
# when 10,000 records take longer than 2 s to load or a record changed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
shift || true
"$here/../build-target.sh" "$build" bench_account_load
exec "$build/bin/bench_account_load" "$@"

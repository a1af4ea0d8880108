#!/usr/bin/env bash
# Installs what is missing, builds Nimbrelle and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build" -DNB_TESTS=OFF -DNB_BENCHMARKS=OFF
exec "$root/build/bin/nimbrelle" "$@"

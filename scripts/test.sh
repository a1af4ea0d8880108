#!/usr/bin/env bash
# Installs what is missing, builds Nimbrelle with its tests and runs every test:
# once in a normal build and once under AddressSanitizer + UBSan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/deps.sh"

# The tests never see the user's own settings, keyring or desktop session:
# they run with throw-away XDG folders, and the session bus is one that does
# not exist (no bus is started behind the tests' backs either); tests that need
# a bus start their own.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$scratch/data" "$scratch/cache" && mkdir -m 700 "$scratch/run"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" \
       XDG_RUNTIME_DIR="$scratch/run"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/run/no-session-bus"

# A failing test does not stop the run: the sanitizer run still shows what it
# finds, and the script fails at the end.
status=0
"$root/scripts/build.sh" "$root/build-test" -DNB_WERROR=ON
ctest --test-dir "$root/build-test" -j "$jobs" --output-on-failure --timeout 600 || status=1

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_odr_violation=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$root/scripts/build.sh" "$root/build-asan" -DNB_WERROR=ON -DNB_SANITIZE=ON -DNB_BENCHMARKS=OFF
ctest --test-dir "$root/build-asan" -j "$jobs" --output-on-failure --timeout 900 -LE no-sanitizer || status=1

# Every reader of outside input under libFuzzer for a bounded time.
"$root/scripts/fuzz.sh" || status=1
exit $status

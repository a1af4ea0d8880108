#!/usr/bin/env bash
# fuzz.sh [SECONDS]: builds the libFuzzer targets of fuzz/ with clang (in
# build-fuzz, or $NB_FUZZ_BUILD) and runs every target at once for SECONDS
# (default 30), each from its seed corpus in the tree. Fails when any target
# finds a crash, a sanitizer report, a leak, an input that takes over a second,
# an allocation of over 512 MB or a process that grows past 512 MB; the inputs
# that did are kept in build-fuzz/run/ (add them to fuzz/corpus/ with the fix).
# The summary gives each target's inputs and peak memory against the limit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build=${NB_FUZZ_BUILD:-$root/build-fuzz}

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

run=$build/run
rm -rf "$run"
mkdir -p "$run"
# AddressSanitizer's own memory is kept small, so that the limit is left to
# faults (none of the targets keeps anything per input):
# - freed blocks are held aside to catch late uses, 256 MB of them by default,
#   and that memory is never given back; 32 MB still spans thousands of inputs.
# - every block's allocation and free stacks are kept for the whole run. Past
#   the second frame, unwinding through Qt (built without frame pointers) reads
#   garbage, so new stacks kept coming for as long as a run went on. The
#   stack of a report's fault is complete regardless; for longer allocation
#   and free stacks, rerun the saved input with a larger malloc_context_size.
rss_limit_mb=512
export ASAN_OPTIONS="detect_leaks=1:detect_odr_violation=0:quarantine_size_mb=32:malloc_context_size=2"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

# Longer inputs than these find nothing new in these targets and slow them down.
declare -A max_len=([pop3_dialogue]=16384 [mime_reader]=16384 [character_manifest]=16384
                    [settings_file]=4096 [quotes_file]=8192 [time_server_file]=8192)

declare -A pids
for target in "$build"/fuzz_*; do
  [ -x "$target" ] && [ -f "$target" ] || continue
  name=${target##*/fuzz_}
  mkdir -p "$run/$name"
  options=(-max_total_time="$seconds" -timeout=1 -rss_limit_mb="$rss_limit_mb" -malloc_limit_mb=512
           -print_final_stats=1 -artifact_prefix="$run/$name-")
  [ -f "$root/fuzz/dict/$name.dict" ] && options+=(-dict="$root/fuzz/dict/$name.dict")
  [ -n "${max_len[$name]:-}" ] && options+=(-max_len="${max_len[$name]}")
  # New inputs go to the run's folder; the seed corpus in the tree stays as it is.
  "$target" "${options[@]}" "$run/$name" "$root/fuzz/corpus/$name" >"$run/$name.log" 2>&1 &
  pids[$name]=$!
done

status=0
passed=0
failed=0
# The last number of a libFuzzer statistic in a target's log, or '?'.
stat() {
  local value
  value=$(grep -oE "$2 *[0-9]+" "$run/$1.log" | tail -1 | grep -oE '[0-9]+$') && echo "$value" || echo '?'
}
for name in $(printf '%s\n' "${!pids[@]}" | sort); do
  if wait "${pids[$name]}"; then
    result=passed
    passed=$((passed + 1))
  else
    result=FAILED
  fi
  # A run cut short has no final statistics; its last status line tells as much.
  runs=$(stat "$name" 'stat::number_of_executed_units:')
  [ "$runs" = '?' ] && runs=$(grep -oE '^#[0-9]+' "$run/$name.log" | tail -1 | tr -d '#' || true)
  rss=$(stat "$name" 'stat::peak_rss_mb:')
  [ "$rss" = '?' ] && rss=$(stat "$name" 'rss:')
  echo "fuzz $name: $result (${runs:-?} inputs, peak RSS $rss of $rss_limit_mb MB)"
  if [ $result = FAILED ]; then
    status=1
    failed=$((failed + 1))
    echo "  see $run/$name.log"
    grep -E 'ERROR|SUMMARY|Test unit written' "$run/$name.log" | head -5 || true
  fi
  # The scratch folder the target wrote its file inputs into.
  rm -rf "/dev/shm/nimbrelle-fuzz-${pids[$name]}" "${TMPDIR:-/tmp}/nimbrelle-fuzz-${pids[$name]}"
done
echo "fuzz: $passed passed, $failed failed"
exit $status

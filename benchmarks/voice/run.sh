#!/usr/bin/env bash
# run.sh BUILD_DIR: recognition of the program's commands in synthetic
# voices (clean, early start, pink noise), rejection of near misses and of
# ordinary speech, and, through a private PulseAudio daemon (started by the
# benchmark itself), key down to first sample, release to Command, CPU and
# memory. The other synthesisers are installed when missing: flite and
# festival from Debian main; MBROLA voices and pico from contrib and
# non-free through a private sources list, so the system's sources stay as
# they are (skipped with a note when that fails). Each synthesiser runs in a
# process of its own, side by side.
set -euo pipefail
build=${1:?build folder}
main=(sox espeak-ng flite festival festvox-kallpc16k festvox-us-slt-hts)
extra=(mbrola mbrola-us1 mbrola-us2 mbrola-us3 mbrola-en1 libttspico-utils)
missing() { for p in "$@"; do dpkg -s "$p" >/dev/null 2>&1 || echo "$p"; done; }
if [ "$(id -u)" = 0 ]; then
    m=$(missing "${main[@]}")
    [ -z "$m" ] || apt-get install -y --no-install-recommends $m
    x=$(missing "${extra[@]}")
    if [ -n "$x" ]; then
        apt=$(mktemp -d)
        mkdir -p "$apt/lists/partial" "$apt/parts"
        echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main contrib non-free" >"$apt/sources.list"
        opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts" -o "Dir::State::Lists=$apt/lists")
        apt-get "${opts[@]}" update && apt-get "${opts[@]}" install -y --no-install-recommends $x ||
            echo "note: MBROLA voices and pico not installed; their renderings are skipped"
        rm -rf "$apt"
    fi
fi
out=$(mktemp -d)
export QT_QPA_PLATFORM=offscreen
"$build/bin/bench_voice" --audio-server-only >"$out/pulse.txt" 2>&1 &
"$build/bin/bench_voice" --suspending-server-only >"$out/session.txt" 2>&1 &
for s in espeak-ng flite festival mbrola pico; do
    "$build/bin/bench_voice" --recognition-only --source "$s" >"$out/$s.txt" 2>&1 &
done
wait
for f in pulse session espeak-ng flite festival mbrola pico; do grep -v "does not support raise" "$out/$f.txt"; done
rm -rf "$out"

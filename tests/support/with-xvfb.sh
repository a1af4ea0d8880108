#!/bin/sh
# with-xvfb.sh PROGRAM [ARGS...]: runs PROGRAM on a private Xvfb display
# (xcb platform) and stops the display afterwards. Tests that need a tray
# host start it themselves, after the program, as on a slow desktop.
# NB_XVFB_SCREEN gives another screen (WIDTHxHEIGHTxDEPTH).
set -u
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "${NB_XVFB_SCREEN:-1024x768x24}" -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb=$!
cleanup() {
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT INT TERM
i=0
while [ ! -s "$dir/display" ] && [ $i -lt 200 ]; do
    sleep 0.05
    i=$((i + 1))
done
if [ ! -s "$dir/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
fi
DISPLAY=":$(head -n1 "$dir/display")"
QT_QPA_PLATFORM=xcb
export DISPLAY QT_QPA_PLATFORM
"$@"

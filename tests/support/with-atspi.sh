#!/bin/sh
# with-atspi.sh PROGRAM [ARGS...]: runs PROGRAM on a private X display with a
# session bus and an accessibility bus of its own, with Qt's accessibility
# bridge on, so a screen reader's view of its windows can be read.
here=$(cd "$(dirname "$0")" && pwd)
exec dbus-run-session -- sh -c '
here=$1; shift
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
i=0
until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; do
    i=$((i + 1))
    if [ $i -gt 200 ]; then
        echo "the accessibility bus did not start" >&2
        kill $launcher 2>/dev/null
        exit 1
    fi
    sleep 0.05
done
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$here/with-xvfb.sh" "$@"
status=$?
kill $launcher 2>/dev/null
wait $launcher 2>/dev/null
exit $status
' sh "$here" "$@"

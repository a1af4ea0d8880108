#!/bin/sh
# with-keyring.sh COMMAND [ARGS...]: runs COMMAND in a private D-Bus session
# with an unlocked gnome-keyring Secret Service and a throw-away home, and
# stops the keyring daemon afterwards.
set -eu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" XDG_DATA_HOME="$scratch/home/data" \
       XDG_CACHE_HOME="$scratch/home/cache" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
unset GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
dbus-run-session -- sh -c '
  printf ci-pass | gnome-keyring-daemon --foreground --unlock --components=secrets >"$XDG_RUNTIME_DIR/keyring.log" 2>&1 &
  keyring=$!
  i=0
  until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
          org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; do
    i=$((i + 1))
    if [ $i -gt 100 ]; then
      echo "no Secret Service came up:" >&2; cat "$XDG_RUNTIME_DIR/keyring.log" >&2
      kill $keyring 2>/dev/null; exit 1
    fi
    sleep 0.05
  done
  rc=0
  "$@" || rc=$?
  kill $keyring 2>/dev/null || true
  wait $keyring 2>/dev/null || true
  exit $rc
' sh "$@"

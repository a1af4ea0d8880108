#!/bin/sh
# install-test.sh BUILD_DIR E2E_TEST: installs the build into a throw-away
# DESTDIR, checks that every file lands in its FHS place and that the desktop
# entry and the AppStream file validate, then runs the installed program on a
# private X display with a tray host until it ends from its own tray menu.
set -eu
build=$1
e2e=$2
here=$(cd "$(dirname "$0")" && pwd)
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

DESTDIR="$dest" cmake --install "$build" --prefix /usr >"$dest.log" 2>&1 || { cat "$dest.log" >&2; rm -f "$dest.log"; fail "cmake --install"; }
rm -f "$dest.log"
root="$dest/usr"

for f in bin/nimbrelle \
         lib/nimbrelle/libglimmet.so lib/nimbrelle/libzephcase.so \
         lib/nimbrelle/libnimbrelle-window.so lib/nimbrelle/libnimbrelle-runtime.so \
         share/nimbrelle/quotes.txt share/nimbrelle/TimeServers.txt share/nimbrelle/README.md \
         share/nimbrelle/characters/nimby/manifest.json share/nimbrelle/characters/pell/manifest.json \
         share/applications/org.nimbrelle.Nimbrelle.desktop \
         share/metainfo/org.nimbrelle.Nimbrelle.metainfo.xml \
         share/icons/hicolor/scalable/apps/nimbrelle.svg; do
    [ -s "$root/$f" ] || fail "$f is not installed"
done
for size in 16 22 24 32 48 64 128 256; do
    png="$root/share/icons/hicolor/${size}x${size}/apps/nimbrelle.png"
    [ -s "$png" ] || fail "no ${size}px icon"
    got=$(identify -format '%wx%h' "$png")
    [ "$got" = "${size}x${size}" ] || fail "the ${size}px icon is $got"
done
# Nothing else in the program's folders: no test, tool or build-tree file.
extra=$(find "$root/bin" "$root/lib" -type f | grep -v -e '/bin/nimbrelle$' -e '/lib/nimbrelle/lib[a-z-]*\.so$' || true)
[ -z "$extra" ] || fail "unexpected files installed: $extra"

# The installed files find each other, never the build tree.
for f in bin/nimbrelle lib/nimbrelle/libglimmet.so lib/nimbrelle/libzephcase.so lib/nimbrelle/libnimbrelle-window.so; do
    runpath=$(readelf -d "$root/$f" | sed -n 's/.*R\(UN\)\{0,1\}PATH.*\[\(.*\)\]/\2/p')
    case "$runpath" in
        *"$build"*) fail "$f still points at the build tree: $runpath" ;;
    esac
    missing=$(ldd "$root/$f" | grep 'not found' || true)
    [ -z "$missing" ] || fail "$f misses libraries: $missing"
done

desktop-file-validate "$root/share/applications/org.nimbrelle.Nimbrelle.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/share/metainfo/org.nimbrelle.Nimbrelle.metainfo.xml" || fail "appstreamcli validate"
grep -qx 'Icon=nimbrelle' "$root/share/applications/org.nimbrelle.Nimbrelle.desktop" || fail "the entry's icon is not nimbrelle"

# The installed program itself: it registers its components from its own
# library folder, docks in the tray and ends from its menu with code 0.
registry="$dest/Components.conf"
NB_PROGRAM="$root/bin/nimbrelle" NB_COMPONENT_REGISTRY="$registry" \
    "$here/../../support/with-xvfb.sh" "$e2e" --gtest_filter='EndToEnd.TheProgramDocksChecksAndEndsFromItsTrayMenu' \
    || fail "the installed program did not run and end as it should"
grep -q "Library=$root/lib/nimbrelle/libglimmet.so" "$registry" \
    || { cat "$registry" >&2; fail "the panel library was not registered from lib/nimbrelle"; }
echo "installed and ran from $root"

#!/usr/bin/env bash
# What every wine test shares, fresh for each test run, in a temporary folder: the wine prefix,
# and for the end-to-end cases their own Xvfb server (1024x768) with wine kept running on it, so
# that each case starts the program in about a second instead of starting wine anew.
#   prefix.sh setup     makes the prefix (about 10 s the first time), starts the server and
#                       records where both are
#   prefix.sh cleanup   stops wine and the server and removes the folder
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"

remove_recorded() {
    local old dir
    old=$(cat "$TESSARINE_WINE_STATE" 2>/dev/null || true)
    if [ -n "$old" ] && [ -d "$old" ]; then
        dir=$(dirname "$old")
        WINEPREFIX=$old "$wineserver" -k 2>/dev/null || true
        WINEPREFIX=$old "$wineserver" -w 2>/dev/null || true
        [ -s "$dir/xvfb.pid" ] && kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
        rm -rf "$dir"
    fi
    rm -f "$TESSARINE_WINE_STATE"
}

case "${1:-}" in
setup)
    remove_recorded
    dir=$(mktemp -d "${TMPDIR:-/tmp}/tessarine-wine.XXXXXX")
    export WINEPREFIX=$dir/prefix
    # No display: nothing here needs one, and wine must not open one the caller happens to have.
    env -u DISPLAY -u WAYLAND_DISPLAY "$wine64" wineboot -i >"$dir/wineboot.log" 2>&1 ||
        { cat "$dir/wineboot.log" >&2; rm -rf "$dir"; exit 1; }
    "$wineserver" -w
    # Detached from the test's output, so the test ends while the server runs on. -displayfd
    # lets the server pick a free display, so parallel runs do not collide.
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" \
        </dev/null >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    for _ in $(seq 100); do
        [ -s "$dir/display" ] && break
        sleep 0.1
    done
    [ -s "$dir/display" ] || { cat "$dir/xvfb.log" >&2; kill "$(cat "$dir/xvfb.pid")"; rm -rf "$dir"; exit 1; }
    # A wine server that stays until cleanup, so the desktop process on that display stays too.
    "$wineserver" -p </dev/null >/dev/null 2>&1
    echo "$WINEPREFIX" >"$TESSARINE_WINE_STATE"
    echo "wine prefix: $WINEPREFIX, display :$(head -n1 "$dir/display")"
    ;;
cleanup)
    remove_recorded
    ;;
*)
    echo "usage: prefix.sh setup|cleanup" >&2
    exit 2
    ;;
esac

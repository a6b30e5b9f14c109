#!/usr/bin/env bash
# The wine prefix every wine test shares, fresh for each test run, in a temporary folder.
#   prefix.sh setup     makes it (about 10 s the first time) and records its path
#   prefix.sh cleanup   stops its wineserver and removes it
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"

remove_recorded() {
    local old
    old=$(cat "$TESSARINE_WINE_STATE" 2>/dev/null || true)
    if [ -n "$old" ] && [ -d "$old" ]; then
        WINEPREFIX=$old "$wineserver" -k 2>/dev/null || true
        WINEPREFIX=$old "$wineserver" -w 2>/dev/null || true
        rm -rf "$(dirname "$old")"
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
    echo "$WINEPREFIX" >"$TESSARINE_WINE_STATE"
    echo "wine prefix: $WINEPREFIX"
    ;;
cleanup)
    remove_recorded
    ;;
*)
    echo "usage: prefix.sh setup|cleanup" >&2
    exit 2
    ;;
esac

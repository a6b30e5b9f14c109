#!/usr/bin/env bash
# What every wine test shares, fresh for each test run, in a temporary folder: the wine prefix,
# and for the end-to-end cases their own Xvfb server (1024x768) with wine kept running on it, so
# that each case starts the program in about a second instead of starting wine anew.
#   prefix.sh setup POKE-EXE
#                       makes the prefix (about 10 s the first time), starts the server, waits
#                       until wine's desktop process serves it, and records where both are
#   prefix.sh cleanup   stops wine and the server and removes the folder
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"
. "$(dirname "$0")/../support/waits.sh"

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
    poke=${2:?usage: prefix.sh setup POKE-EXE}
    remove_recorded
    dir=$(mktemp -d "${TMPDIR:-/tmp}/tessarine-wine.XXXXXX")
    export WINEPREFIX=$dir/prefix
    # No display: nothing here needs one, and wine must not open one the caller happens to have.
    env -u DISPLAY -u WAYLAND_DISPLAY "$wine64" wineboot -i >"$dir/wineboot.log" 2>&1 ||
        { cat "$dir/wineboot.log" >&2; rm -rf "$dir"; exit 1; }
    "$wineserver" -w
    # Detached from the test's output, so the test ends while the server runs on. -displayfd
    # lets the server pick a free display, so parallel runs do not collide. -noreset: a server
    # that resets whenever its last client leaves refuses the connections that arrive meanwhile.
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" \
        </dev/null >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    wait_for "$WAIT_SECONDS" test -s "$dir/display" || {
        echo "Xvfb did not start within $WAIT_SECONDS s: $(cat "$dir/xvfb.log")" >&2
        kill "$(cat "$dir/xvfb.pid")"; rm -rf "$dir"; exit 1
    }
    # A wine server that stays until cleanup, so the desktop process on that display stays too.
    "$wineserver" -p </dev/null >/dev/null 2>&1
    # The first window made on a display starts wine's desktop process (explorer.exe /desktop)
    # and waits only ten seconds for it: on a busy machine the program's window would be refused
    # ("cannot create its window"). The desktop process also ends a second after the last window
    # on it goes. So a holder (poke.exe desktop) makes a hidden window here and keeps it until
    # cleanup: the desktop process is up before the first case and stays up between cases. A
    # holder that came too early is refused and ends; the next one finds the process started.
    holder=
    desktop_ready() {
        grep -q '^ready' "$dir/desktop.out" 2>/dev/null && return 0
        if [ -z "$holder" ] || ! kill -0 "$holder" 2>/dev/null; then
            DISPLAY=":$(head -n1 "$dir/display")" setsid "$wine64" "$poke" desktop \
                </dev/null >"$dir/desktop.out" 2>>"$dir/desktop.log" &
            holder=$!
        fi
        return 1
    }
    wait_for $((3 * WAIT_SECONDS)) desktop_ready || {
        echo "wine's desktop process did not come up within $((3 * WAIT_SECONDS)) s:" >&2
        cat "$dir/desktop.log" >&2
        "$wineserver" -k; kill "$(cat "$dir/xvfb.pid")"; rm -rf "$dir"
        exit 1
    }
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

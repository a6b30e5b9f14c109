#!/usr/bin/env bash
# What the running program costs the machine: the real program in its own Xvfb server, spinning
# with the pointer off the screen centre, and the CPU share of the program and of the X server
# over a fixed time, at 1920x1080 and at 3840x2160 (or the sizes given).
#
#   scripts/cpu.sh PATH-TO-TESSARINE [SECONDS] [WxH ...]      (default 10 s, 1920x1080 3840x2160)
#
# The shares are CPU time over wall time, in percent of one core: the time every thread of the
# process ran, summed from /proc/PID/task/*/schedstat (nanoseconds, unlike the 10 ms ticks of
# /proc/PID/stat).
#
# With FLOOR=PATH-TO-tessarine-cpu-floor, each size is also measured with that program in the
# program's place: a bare 100 Hz loop that writes and sends a square of about the figure's
# pixels, which is what any animation of this kind costs on this machine and X server.
#
# With WL_POINTER=PATH-TO-wl-pointer (the tests' virtual pointer) and sway installed, the program
# is also measured on its native Wayland host in a headless sway at 1920x1080 (pixman renderer,
# run as nobody when run as root, as sway refuses root), program and compositor, the pointer off
# the centre likewise: the Wayland figure to set beside the X11 one of the same run.
#
# Nothing seen, nothing drawn: in the same run, the program is measured again where none of its
# pixels can be seen, in the same server right after the seen figure. On X11 (the first size):
# unmapped (what a window manager does to an iconified window), covered by another window
# (with X_WINDOW=PATH-TO-x-window, the tests' helper), marked _NET_WM_STATE_HIDDEN (how a
# compositing manager says minimised) and the monitor powered off (`xset dpms force off`, where
# the server has DPMS; Xvfb has not, which the report says). On Wayland: on a hidden workspace
# and with `output * dpms off`. With WINE_PROGRAM=PATH-TO-tessarine.exe and WINE_POKE=PATH-TO-
# poke.exe (the wine tests' helper) and wine installed, the Windows program under wine, seen,
# minimised and after a display-off notification (wine sends none by itself; poke.exe does).
set -euo pipefail

program=$1
seconds=${2:-10}
shift $(($# < 2 ? $# : 2))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1920x1080 3840x2160)
[ -x "$program" ] || { echo "cpu: no program at $program" >&2; exit 1; }
[ -z "${FLOOR:-}" ] || [ -x "$FLOOR" ] || { echo "cpu: no program at $FLOOR" >&2; exit 1; }
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "cpu: needs $tool (scripts/bootstrap.sh test)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
app_pid=
pointer_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$pointer_pid" ] && { kill "$pointer_pid" 2>/dev/null || true; }
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Nanoseconds on a CPU, over every thread of a process.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%d\n", n }'; }
switches() {
    awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n }' "/proc/$1/status"
}
now_ns() { date +%s%N; }

start_xvfb() {
    local size=$1
    # -noreset: a server that resets whenever its last client leaves refuses connections meanwhile.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || { echo "cpu: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
    export DISPLAY=":$(head -n1 "$work/display")"
}

stop_all() {
    kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null || true; app_pid=
    kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=
    rm -f "$work/display"
}

# Prints the shares of the process app_pid and of the X server (or compositor, xvfb_pid) over
# the measuring time.
shares() {
    local label=$1 server=${2:-X server} a0 x0 s0 t0 a1 x1 s1 t1
    a0=$(cpu_ns "$app_pid"); x0=$(cpu_ns "$xvfb_pid"); s0=$(switches "$app_pid"); t0=$(now_ns)
    sleep "$seconds"
    a1=$(cpu_ns "$app_pid"); x1=$(cpu_ns "$xvfb_pid"); s1=$(switches "$app_pid"); t1=$(now_ns)
    kill -0 "$app_pid" 2>/dev/null || { echo "cpu: $label ended early: $(cat "$work/err.log")" >&2; exit 1; }

    awk -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v s=$((s1 - s0)) -v ns=$((t1 - t0)) \
        -v label="$label" -v server="$server" 'BEGIN {
            wall = ns / 1e9
            pa = 100 * a / 1e9 / wall; px = 100 * x / 1e9 / wall
            printf "%-18s program %5.2f%%  %s %5.2f%%  together %5.2f%% of one core" \
                   "  (%.0f context switches/s)\n", label, pa, server, px, pa + px, s / wall
        }'
}

# The program unseen in the server it was just measured in, seen, each way X11 has.
measure_x11_unseen() {
    local win helper
    win=$(xdotool search --name '^Tessarine$' | head -n1)
    xdotool windowunmap --sync "$win"
    sleep 1
    shares "  unmapped"
    xdotool windowmap --sync "$win"
    if [ -x "${X_WINDOW:-}" ]; then
        "$X_WINDOW" "${size}+0+0" >"$work/helper.out" 2>&1 &
        helper=$!
        for _ in $(seq 100); do [ -s "$work/helper.out" ] && break; sleep 0.1; done
        sleep 1
        shares "  covered"
        kill "$helper"; wait "$helper" 2>/dev/null || true
    else
        echo "  covered           not measured: set X_WINDOW to the tests' x-window helper"
    fi
    xprop -id "$win" -f _NET_WM_STATE 32a -set _NET_WM_STATE _NET_WM_STATE_HIDDEN
    sleep 1
    shares "  _NET_WM_STATE_HIDDEN"
    xprop -id "$win" -f _NET_WM_STATE 32a -set _NET_WM_STATE _NET_WM_STATE_FULLSCREEN
    if xset q 2>/dev/null | grep -q 'DPMS is'; then
        xset dpms force off
        sleep 1
        shares "  DPMS off"
        xset dpms force on
    else
        echo "  DPMS off          not measured: this X server has no DPMS extension"
    fi
    sleep 1
    shares "  seen again"
}

measure() {
    local size=$1 w=${1%x*} h=${1#*x}
    start_xvfb "$size"
    # X11 even when this runs on a Wayland desktop.
    env -u WAYLAND_DISPLAY "$program" >"$work/out.log" 2>"$work/err.log" &
    app_pid=$!
    timeout 10 xdotool search --sync --name '^Tessarine$' >/dev/null 2>&1 ||
        { echo "cpu: no window appeared: $(cat "$work/err.log")" >&2; exit 1; }
    # Off the centre, up and to the right, as a user steering the spin leaves it; moved twice so
    # the window sees a motion event whatever the pointer did at start-up.
    xdotool mousemove $((w / 2)) $((h / 2))
    xdotool mousemove $((w * 11 / 16)) $((h / 3))
    sleep 1

    shares "$size"
    [ "$size" = "${sizes[0]}" ] && measure_x11_unseen
    stop_all

    if [ -n "${FLOOR:-}" ]; then
        start_xvfb "$size"
        "$FLOOR" >"$work/out.log" 2>"$work/err.log" &
        app_pid=$!
        sleep 1
        shares "$size floor"
        stop_all
    fi
}

echo "CPU share over ${seconds} s, pointer off the centre:"
for size in "${sizes[@]}"; do
    measure "$size"
done

# The same on the native Wayland host: a headless sway of its own at 1920x1080.
measure_wayland() {
    local w=1920 h=1080 as_user display
    mkdir -m 700 "$work/run"
    mkdir -m 755 "$work/home"
    chmod 755 "$work"
    as_user=(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_RUNTIME_DIR="$work/run")
    if [ "$(id -u)" = 0 ]; then
        chown 65534:65534 "$work/run" "$work/home"
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups "${as_user[@]}")
    fi
    printf 'output HEADLESS-1 mode %dx%d\nseat * hide_cursor 100\n' "$w" "$h" >"$work/sway.config"
    "${as_user[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
    xvfb_pid=$!
    display=
    for _ in $(seq 100); do
        display=$(ls "$work/run" 2>/dev/null | grep '^wayland-[0-9]*$' | head -n1 || true)
        [ -n "$display" ] && break
        sleep 0.1
    done
    [ -n "$display" ] || { echo "cpu: sway did not start: $(tail -3 "$work/sway.log")" >&2; exit 1; }
    as_user+=(WAYLAND_DISPLAY="$display")
    mkfifo "$work/pointer.in"
    "${as_user[@]}" "$WL_POINTER" "$w" "$h" <"$work/pointer.in" >"$work/pointer.out" 2>&1 &
    pointer_pid=$!
    exec 7>"$work/pointer.in"
    "${as_user[@]}" "$program" >"$work/out.log" 2>"$work/err.log" 7>&- &
    app_pid=$!
    sleep 1
    echo "move $((w / 2)) $((h / 2))" >&7
    echo "move $((w * 11 / 16)) $((h / 3))" >&7
    sleep 1
    shares "${w}x${h} Wayland" "sway"
    local ipc swaymsg
    ipc=$(ls "$work/run" | grep '^sway-ipc' | head -n1)
    swaymsg=("${as_user[@]}" SWAYSOCK="$work/run/$ipc" swaymsg)
    "${swaymsg[@]}" workspace 2 >/dev/null
    sleep 1
    shares "  hidden workspace" "sway"
    "${swaymsg[@]}" workspace 1 >/dev/null
    "${swaymsg[@]}" output '*' dpms off >/dev/null
    sleep 1
    if "${swaymsg[@]}" -t get_outputs | grep -q '"dpms": false'; then
        shares "  dpms off" "sway"
    else
        shares "  dpms off (ignored)" "sway"
        echo "  (this sway keeps its headless output on through dpms off: no frame callback stops)"
    fi
    "${swaymsg[@]}" output '*' dpms on >/dev/null
    sleep 1
    shares "  seen again" "sway"
    # The pointer ends with its input.
    exec 7>&-
    wait "$pointer_pid" 2>/dev/null || true
    pointer_pid=
    stop_all
}
if [ -n "${WL_POINTER:-}" ] && command -v sway >/dev/null; then
    measure_wayland
fi

# The Windows program under wine, in the wine tests' own prefix and Xvfb (1024x768), its
# wineserver beside it.
measure_wine() {
    local state=$work/wine.state dir poke_run
    export TESSARINE_WINE_STATE=$state
    bash "$(dirname "$0")/../tests/win32/prefix.sh" setup "$WINE_POKE" >"$work/prefix.log" 2>&1 ||
        { echo "cpu: no wine prefix: $(tail -3 "$work/prefix.log")" >&2; return; }
    dir=$(dirname "$(cat "$state")")
    export WINEPREFIX=$dir/prefix WINEDEBUG=-all
    DISPLAY=":$(head -n1 "$dir/display")"
    export DISPLAY
    xdotool mousemove 700 250
    /usr/lib/wine/wine64 "$WINE_PROGRAM" >"$work/out.log" 2>"$work/err.log" &
    app_pid=$!
    for _ in $(seq 300); do
        [ -n "$(xdotool search --name '^Tessarine$' 2>/dev/null)" ] && break
        sleep 0.1
    done
    xdotool mousemove 720 260
    sleep 1
    # This prefix's wineserver: other wine programs on the machine have their own.
    xvfb_pid=
    for p in $(pgrep -f wineserver || true); do
        tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && xvfb_pid=$p
    done
    [ -n "$xvfb_pid" ] || { echo "cpu: no wineserver for $WINEPREFIX" >&2; return; }
    poke_run() { /usr/lib/wine/wine64 "$WINE_POKE" "$@" >/dev/null 2>&1; }
    shares "1024x768 wine" "wineserver"
    poke_run minimize
    sleep 1
    shares "  minimised" "wineserver"
    poke_run restore
    poke_run display-off
    sleep 1
    shares "  display off" "wineserver"
    poke_run display-on
    sleep 1
    shares "  seen again" "wineserver"
    kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null || true; app_pid=
    xvfb_pid=
    bash "$(dirname "$0")/../tests/win32/prefix.sh" cleanup >/dev/null 2>&1 || true
}
if [ -f "${WINE_PROGRAM:-}" ] && [ -f "${WINE_POKE:-}" ] && [ -x /usr/lib/wine/wine64 ]; then
    measure_wine
fi

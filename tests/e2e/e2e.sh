#!/usr/bin/env bash
# End-to-end checks of the real program in its own Xvfb server (1024x768), driven with xdotool
# and judged from screenshots. Usage: e2e.sh CASE PATH-TO-TESSARINE
# Every wait polls with a deadline; nothing assumes a frame rate.
set -uo pipefail

case_name=$1
program=$2
replay=${3:-}
work=$(mktemp -d)
xvfb_pid=
app_pid=

cleanup() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL [$case_name]: $*" >&2; exit 1; }

start_x() {
    # -displayfd lets the server pick a free display, so parallel runs do not collide.
    # shellcheck disable=SC2086 # XVFB_EXTRA holds separate arguments
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp ${XVFB_EXTRA:-} 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n1 "$work/display")"
}

start_app() {
    # A background job of a script starts with SIGINT ignored; give the program the default.
    env --default-signal=INT "$program" >"$work/out.log" 2>"$work/err.log" &
    app_pid=$!
    timeout 10 xdotool search --sync --name '^Tessarine$' >"$work/window" 2>/dev/null ||
        fail "no window titled Tessarine appeared"
}

shot() { import -window root "$work/$1.png" || fail "screenshot failed"; }
# The bounding box of every non-black pixel, as WxH+X+Y.
extent() { convert "$work/$1.png" -format '%@' info:; }
count_white() { convert "$work/$1.png" -fill black +opaque white -format '%[fx:int(mean*w*h+0.5)]' info:; }
count_grey() {
    convert "$work/$1.png" -fill black -opaque white -fill white +opaque black \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
differing() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1; }

# Waits until a figure is on screen.
wait_for_figure() {
    for _ in $(seq 100); do
        shot first
        [ "$(count_grey first)" -gt 1000 ] && return 0
        sleep 0.1
    done
    fail "no figure was drawn"
}

# Waits up to two seconds for the program to end; sets code to its exit code or "timeout".
wait_exit() {
    code=timeout
    for _ in $(seq 40); do
        if ! kill -0 "$app_pid" 2>/dev/null; then
            wait "$app_pid"
            code=$?
            app_pid=
            return 0
        fi
        sleep 0.05
    done
}

case "$case_name" in
window)
    start_x
    xdotool mousemove 0 0
    start_app
    geometry=$(xdotool getwindowgeometry "$(head -n1 "$work/window")")
    echo "$geometry" | grep -q 'Position: 0,0' || fail "window not at the origin: $geometry"
    echo "$geometry" | grep -q 'Geometry: 1024x768' || fail "window does not cover the screen: $geometry"
    wait_for_figure
    shot frame
    grey=$(count_grey frame)
    white=$(count_white frame)
    [ "$grey" -gt 5000 ] || fail "too few grey face pixels: $grey"
    [ "$white" -gt 300 ] || fail "too few white outline pixels: $white"
    # The figure stays near the centre: everything lit lies inside the middle of the screen.
    read -r w h x y < <(extent frame | tr 'x+' '  ')
    [ "$x" -gt 212 ] && [ "$y" -gt 84 ] && [ $((x + w)) -lt 812 ] && [ $((y + h)) -lt 684 ] ||
        fail "figure not centred: $(extent frame)"
    ;;
spin)
    start_x
    start_app
    wait_for_figure
    xdotool mousemove 700 250
    moved=0
    for _ in $(seq 20); do
        shot a
        sleep 0.05
        shot b
        if [ "$(differing a b)" -gt 100 ]; then moved=1; break; fi
    done
    [ $moved = 1 ] || fail "the figure did not move"
    ;;
still)
    start_x
    xdotool mousemove 512 384
    start_app
    wait_for_figure
    xdotool mousemove 512 384
    sleep 0.2
    shot a
    sleep 0.3
    shot b
    [ "$(differing a b)" = 0 ] || fail "the figure moved with the pointer at the centre"
    ;;
perspective)
    start_x
    xdotool mousemove 512 384
    start_app
    wait_for_figure
    # Press on the centre row (parallel), then drag with the left button held: the spin stays
    # stopped, so only the perspective differs between the pictures.
    xdotool mousemove 512 384 mousedown 1
    sleep 0.2; shot parallel
    xdotool mousemove 512 0
    sleep 0.2; shot reversed
    xdotool mousemove 512 767
    sleep 0.2; shot strong
    xdotool mousemove 512 384
    sleep 0.2; shot parallel2
    xdotool mouseup 1
    [ "$(differing parallel parallel2)" = 0 ] || fail "the same row gave different pictures"
    [ "$(differing parallel reversed)" -gt 500 ] || fail "top row looks parallel"
    [ "$(differing parallel strong)" -gt 500 ] || fail "bottom row looks parallel"
    [ "$(differing reversed strong)" -gt 500 ] || fail "top and bottom rows look alike"
    # Parallel projection draws the figure smallest.
    area() { read -r w h _ < <(extent "$1" | tr 'x+' '  '); echo $((w * h)); }
    [ "$(area parallel)" -lt "$(area reversed)" ] && [ "$(area parallel)" -lt "$(area strong)" ] ||
        fail "parallel $(extent parallel), reversed $(extent reversed), strong $(extent strong)"
    ;;
esc|shift-esc|ctrl-esc)
    key=Escape
    [ "$case_name" = shift-esc ] && key=shift+Escape
    [ "$case_name" = ctrl-esc ] && key=ctrl+Escape
    start_x
    start_app
    wait_for_figure
    xdotool key "$key"
    wait_exit
    [ "$code" = 0 ] || fail "$key: exit $code"
    ;;
wm-close)
    [ -x "${TESSARINE_WM_CLOSE:-}" ] || fail "needs the wm-close helper"
    start_x
    start_app
    wait_for_figure
    "$TESSARINE_WM_CLOSE" "$(head -n1 "$work/window")" || fail "could not send the close request"
    wait_exit
    [ "$code" = 0 ] || fail "window-manager close: exit $code"
    ;;
sigterm|sigint)
    start_x
    start_app
    wait_for_figure
    kill -"${case_name#sig}" "$app_pid"
    wait_exit
    [ "$code" = 0 ] || fail "$case_name: exit $code"
    ;;
other-keys)
    start_x
    start_app
    wait_for_figure
    xdotool key a Return space ctrl+q alt+F4
    sleep 0.3
    kill -0 "$app_pid" 2>/dev/null || fail "a key other than Esc ended the program"
    ;;
display-gone)
    start_x
    start_app
    wait_for_figure
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
    wait_exit
    [ "$code" != timeout ] || fail "the program hung after the display went away"
    [ "$code" != 0 ] || fail "losing the display was reported as success"
    ;;
same-frames|same-frames-no-shm)
    # Without MIT-SHM the program presents through SDL's window surface instead of a shared image.
    [ "$case_name" = same-frames-no-shm ] && XVFB_EXTRA="-extension MIT-SHM"
    # With the pointer on the centre the figure stands still in the pose of the first few
    # frames; the window must show exactly what the headless backend draws for that pose.
    [ -x "$replay" ] || fail "needs tessarine-replay"
    start_x
    xdotool mousemove 512 384
    start_app
    wait_for_figure
    sleep 0.2
    shot real
    convert "$work/real.png" -depth 8 "rgb:$work/real.rgb"
    matched=
    for before in 0 1 2 3 4 5 6 7 8; do
        printf 'screen 1024 768\ntick %s\nmove 512 384\ntick\npng %s\n' "$before" "$work/h$before.png" |
            "$replay" || fail "replay failed"
        convert "$work/h$before.png" -depth 8 "rgb:$work/h$before.rgb"
        if cmp -s "$work/real.rgb" "$work/h$before.rgb"; then matched=$before; break; fi
    done
    [ -n "$matched" ] || fail "the window matches no headless frame"
    ;;
no-display)
    set +e
    env -u DISPLAY -u WAYLAND_DISPLAY "$program" >"$work/out.log" 2>"$work/err.log"
    code=$?
    set -e
    [ "$code" = 1 ] || fail "exit $code without a display"
    grep -qi 'display' "$work/err.log" || fail "no clear message: $(cat "$work/err.log")"
    ;;
*)
    fail "unknown case"
    ;;
esac
echo "ok [$case_name]"

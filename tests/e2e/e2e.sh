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
xephyr_pid=
app_pid=
helper_pid=

cleanup() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
    [ -n "$helper_pid" ] && kill "$helper_pid" 2>/dev/null
    [ -n "$xephyr_pid" ] && kill "$xephyr_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL [$case_name]: $*" >&2; exit 1; }
. "$(dirname "$0")/../support/waits.sh"
. "$(dirname "$0")/../support/screen.sh"
. "$(dirname "$0")/../support/signals.sh"
. "$(dirname "$0")/../support/memory.sh"

# Waits for an X server started with -displayfd to write its display number into $1 (its log is
# $2, named $3 in the failure), and makes DISPLAY that display.
use_new_display() {
    wait_for "$WAIT_SECONDS" test -s "$1" || fail "$3 did not start within $WAIT_SECONDS s: $(cat "$2")"
    export DISPLAY=":$(head -n1 "$1")"
}

# Starts Xvfb with the given screen (WIDTHxHEIGHTxDEPTH, 1024x768x24 by default) and further
# server options.
start_x() {
    local screen=${1:-1024x768x24}
    shift || true
    # -displayfd lets the server pick a free display, so parallel runs do not collide.
    # -noreset, as a desktop's server: one that resets whenever its last client leaves refuses
    # the connections that arrive during the reset, so a program started just as a short-lived
    # client (xdotool, xrandr, the previous program) leaves would be told there is no display.
    # It would also repaint the root, and forget monitors declared by xrandr.
    # Emptied first: a server started before wrote its number there, and the new one's
    # redirection happens only once its job runs.
    : >"$work/display"
    # shellcheck disable=SC2086 # XVFB_EXTRA holds separate arguments
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" ${XVFB_EXTRA:-} 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    use_new_display "$work/display" "$work/xvfb.log" Xvfb
}

# Xvfb cannot change its resolution; Xephyr can. It runs as a window of an Xvfb 1600x1200 (the
# largest size it can switch to), starting at the given size. DISPLAY becomes Xephyr's.
start_xephyr() {
    start_x 1600x1200x24
    Xephyr -displayfd 3 -screen "$1" -nolisten tcp -noreset 3>"$work/nested" 2>"$work/xephyr.log" &
    xephyr_pid=$!
    use_new_display "$work/nested" "$work/xephyr.log" Xephyr
}

# Starts the program in the background with the given arguments; with LIMIT_KB set, under that
# much address space.
launch() {
    # A background job of a script starts with SIGINT ignored; give the program the default.
    if [ -n "${LIMIT_KB:-}" ]; then
        bash -c 'ulimit -v "$0" && exec env --default-signal=INT "$@"' "$LIMIT_KB" "$program" "$@" \
            >"$work/out.log" 2>"$work/err.log" &
    else
        env --default-signal=INT "$program" "$@" >"$work/out.log" 2>"$work/err.log" &
    fi
    app_pid=$!
}

start_app() {
    launch "$@"
    timeout "$WAIT_SECONDS" xdotool search --sync --name '^Tessarine$' >"$work/window" 2>/dev/null ||
        fail "no window titled Tessarine appeared within $WAIT_SECONDS s; stderr: $(cat "$work/err.log")"
}


# Polls a command until it succeeds, for up to WAIT_SECONDS.
wait_until() { wait_for "$WAIT_SECONDS" "$@"; }

# The id of the message box: a window titled Tessarine with no class (the program's own window
# has one), mapped on the screen.
box_window() {
    local id
    id=$(xwininfo -root -children 2>/dev/null | awk '/"Tessarine": \(\)/ {print $1}')
    [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep 'IsViewable' >/dev/null && echo "$id"
}
wait_for_box() {
    wait_until box_window >/dev/null ||
        fail "no message box appeared within $WAIT_SECONDS s; stderr: $(cat "$work/err.log")"
    box_window
}
no_box() { [ -z "$(box_window)" ]; }

# The program's virtual memory size in kB, running normally in the present display.
measure_vm() {
    launch
    timeout "$WAIT_SECONDS" xdotool search --sync --name '^Tessarine$' >/dev/null 2>&1 ||
        fail "no window to measure within $WAIT_SECONDS s"
    wait_for_figure
    awk '/^VmSize/ {print $2}' "/proc/$app_pid/status"
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null
    app_pid=
}

# Starts the window helper with WIDTHxHEIGHT+X+Y [input-only]; sets helper_window to the id it
# prints.
start_helper() {
    [ -x "${TESSARINE_X_WINDOW:-}" ] || fail "needs the x-window helper"
    # Emptied first: the helper's own redirection happens after this function goes on.
    : >"$work/helper"
    "$TESSARINE_X_WINDOW" "$@" >"$work/helper" 2>"$work/helper.err" &
    helper_pid=$!
    wait_until test -s "$work/helper" || fail "the helper made no window: $(cat "$work/helper.err")"
    helper_window=$(head -n1 "$work/helper")
}

# The bounding box of the figure's pixels (grey or white, neither black nor the white root
# around it) inside the rectangle WxH+X+Y of a screenshot, as "w h x y" in screen coordinates.
figure_in() {
    local w h x y bw bh bx by
    read -r w h x y < <(echo "$2" | tr 'x+' '  ')
    read -r bw bh bx by < <(convert "$work/$1.png" -crop "${w}x${h}+${x}+${y}" +repage \
        -format '%@' info: 2>/dev/null | tr 'x+' '  ')
    echo "$bw $bh $((bx + x)) $((by + y))"
}

# Whether the figure's box in a screenshot lies inside the rectangle with its centre within 40
# pixels of the rectangle's centre; says where the figure is when it does not.
centred_in() {
    local shot=$1 rect=$2 w h x y fw fh fx fy
    read -r w h x y < <(echo "$rect" | tr 'x+' '  ')
    read -r fw fh fx fy < <(figure_in "$shot" "$rect")
    if [ "${fw:-0}" -le 50 ] || [ "${fh:-0}" -le 50 ]; then
        echo "no figure inside $rect"
        return 1
    fi
    if [ "$fx" -le "$x" ] || [ "$fy" -le "$y" ] || [ $((fx + fw)) -ge $((x + w)) ] ||
        [ $((fy + fh)) -ge $((y + h)) ]; then
        echo "figure ${fw}x${fh}+${fx}+${fy} not inside $rect"
        return 1
    fi
    local dx=$((2 * fx + fw - 2 * x - w)) dy=$((2 * fy + fh - 2 * y - h))
    if [ "${dx#-}" -gt 80 ] || [ "${dy#-}" -gt 80 ]; then
        echo "figure ${fw}x${fh}+${fx}+${fy} not centred in $rect"
        return 1
    fi
}
expect_centred_in() {
    local why
    why=$(centred_in "$1" "$2") || fail "$why"
}
# Takes screenshots until the figure is centred in the rectangle, for up to WAIT_SECONDS.
wait_centred_in() {
    local why end=$(($(now_ms) + WAIT_SECONDS * 1000))
    while :; do
        shot "$1"
        why=$(centred_in "$1" "$2") && return 0
        [ "$(now_ms)" -ge "$end" ] && fail "after $WAIT_SECONDS s: $why"
        sleep 0.1
    done
}

# Screenshots a and b agree everywhere outside the rectangle.
same_outside() {
    local w h x y
    read -r w h x y < <(echo "$3" | tr 'x+' '  ')
    local draw="rectangle $x,$y $((x + w - 1)),$((y + h - 1))"
    convert "$work/$1.png" -fill red -draw "$draw" "$work/$1-masked.png"
    convert "$work/$2.png" -fill red -draw "$draw" "$work/$2-masked.png"
    [ "$(differing "$1-masked" "$2-masked")" = 0 ]
}




# Whether the rectangle WxH+X+Y of a screenshot is all black.
all_black_in() {
    [ "$(convert "$work/$1.png" -crop "$2" +repage -format '%[fx:maxima]' info:)" = 0 ]
}

# On a screen of two monitors, PRIMARY and OTHER (WxH+X+Y each): the desktop animation's window
# covers the primary monitor with the figure centred on it; --root, on the whole root window,
# centres the figure on the primary monitor and leaves the other black.
check_two_monitors() {
    local primary=$1 other=$2 w h x y geometry
    read -r w h x y < <(echo "$primary" | tr 'x+' '  ')
    start_app
    geometry=$(xdotool getwindowgeometry "$(head -n1 "$work/window")")
    echo "$geometry" | grep "Position: $x,$y" >/dev/null && echo "$geometry" | grep "Geometry: ${w}x${h}" >/dev/null ||
        fail "the window does not cover the primary monitor $primary: $geometry"
    wait_for_figure
    wait_centred_in full "$primary"
    kill -TERM "$app_pid"
    wait_exit
    [ "$code" = 0 ] || fail "SIGTERM: exit $code"
    app_pid=
    launch --root
    wait_for_figure
    wait_centred_in root "$primary"
    all_black_in root "$other" || fail "the other monitor $other is not black under --root"
}

# A home for the xscreensaver daemon (as nobody when the tests run as root: the daemon refuses
# to start hacks as root); sets home and as_user, the command prefix that runs as the daemon's user.
prepare_daemon_home() {
    home=$work/home
    mkdir -p "$home"
    chmod 755 "$work"
    as_user=(env HOME="$home" DISPLAY="$DISPLAY")
    if [ "$(id -u)" = 0 ]; then
        chown -R 65534:65534 "$home"
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups "${as_user[@]}")
    fi
}

# Starts the daemon and waits until it answers xscreensaver-command; fails when it neither
# answers nor ends in time, returns 1 with daemon_status set when it ended first.
daemon_answers_or_ended() {
    "${as_user[@]}" xscreensaver-command -time >"$work/command.log" 2>&1 && return 0
    ! kill -0 "$helper_pid" 2>/dev/null
}
start_daemon() {
    "${as_user[@]}" xscreensaver -no-splash -verbose >"$work/daemon.log" 2>&1 &
    helper_pid=$!
    wait_until daemon_answers_or_ended ||
        fail "the daemon did not answer within $WAIT_SECONDS s: $(cat "$work/command.log"); its log: $(cat "$work/daemon.log")"
    kill -0 "$helper_pid" 2>/dev/null && return 0
    wait "$helper_pid"
    daemon_status="status $?: $(tail -n 3 "$work/daemon.log")"
    helper_pid=
    return 1
}

# Runs the daemon with the one hack COMMAND (as ~/.xscreensaver names it), activates it, checks
# that a process matching PATTERN draws the figure centred on the screen, deactivates it and
# checks that the hack ended without a word.
run_daemon() {
    local command=$1 pattern=$2 hack
    printf '%s\n' 'mode: one' 'selected: 0' 'lock: False' 'splash: False' 'fade: False' \
        'unfade: False' 'timeout: 0:30:00' 'programs: \' "  $command \\n\\" '' \
        >"$home/.xscreensaver"
    [ "$(id -u)" = 0 ] && chown 65534:65534 "$home/.xscreensaver"
    start_daemon || {
        # Once seen on a busy machine: the daemon ended before answering, its log stopping right
        # after its banner, before it reached the X server. Nothing of ours has run then (the
        # hack starts only when the daemon is activated), so it gets one more start, said here.
        echo "note [$case_name]: the daemon ended at start-up with $daemon_status; starting it again" >&2
        start_daemon || fail "the daemon ended at start-up twice, the last time with $daemon_status: $(cat "$work/daemon.log")"
    }
    "${as_user[@]}" xscreensaver-command -activate >/dev/null 2>&1 || fail "could not activate"
    wait_for_figure
    hack=$(pgrep -f "$pattern")
    [ -n "$hack" ] || fail "no hack running: $(cat "$work/daemon.log")"
    shot drawn
    expect_centred_in drawn 1024x768+0+0
    "${as_user[@]}" xscreensaver-command -deactivate >/dev/null 2>&1 || fail "could not deactivate"
    wait_until sh -c "! pgrep -f '$pattern' >/dev/null" ||
        fail "the hack outlived the screen saver"
    ! grep -q 'tessarine:' "$work/daemon.log" || fail "the hack said: $(grep 'tessarine:' "$work/daemon.log")"
}

case "$case_name" in
window)
    start_x
    xdotool mousemove 0 0
    start_app
    geometry=$(xdotool getwindowgeometry "$(head -n1 "$work/window")")
    echo "$geometry" | grep 'Position: 0,0' >/dev/null || fail "window not at the origin: $geometry"
    echo "$geometry" | grep 'Geometry: 1024x768' >/dev/null || fail "window does not cover the screen: $geometry"
    expect_first_frame
    ;;
spin)
    start_x
    start_app
    wait_for_figure
    xdotool mousemove 700 250
    expect_moving
    ;;
still)
    start_x
    xdotool mousemove 512 384
    start_app
    wait_for_figure
    xdotool mousemove 512 384
    # At rest once the move is handled (a busy machine may take a moment), and then it stays.
    wait_for "$WAIT_SECONDS" holds_still a || fail "the figure did not stop with the pointer at the centre"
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
    # stopped, so only the perspective differs between the pictures. Each is taken once it has
    # changed from the one before and holds still: the program shows a move on its next tick,
    # which a busy machine may delay.
    settled_after() { shot "$1" && [ "$(differing "$2" "$1")" -gt 500 ] && holds_still "$1"; }
    same_as() { shot "$1" && [ "$(differing "$2" "$1")" = 0 ]; }
    xdotool mousemove 512 384 mousedown 1
    sleep 0.2
    wait_for "$WAIT_SECONDS" holds_still parallel || fail "the picture did not come to rest"
    xdotool mousemove 512 0
    wait_for "$WAIT_SECONDS" settled_after reversed parallel || fail "top row looks parallel"
    xdotool mousemove 512 767
    wait_for "$WAIT_SECONDS" settled_after strong reversed || fail "top and bottom rows look alike"
    xdotool mousemove 512 384
    wait_for "$WAIT_SECONDS" same_as parallel2 parallel || fail "the same row gave different pictures"
    xdotool mouseup 1
    [ "$(differing parallel strong)" -gt 500 ] || fail "bottom row looks parallel"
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
sigterm-at-start)
    start_x
    sigterm_stream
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
    # The server ends (or is killed) under the program, in each kind of window it draws in: it
    # ends with 1 and one line of its own, not Xlib's.
    while read -r signal mode; do
        start_x
        if [ "$mode" = - ]; then launch; else launch "$mode"; fi
        wait_for_figure
        kill -"$signal" "$xvfb_pid"
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=
        wait_exit
        [ "$code" != timeout ] || fail "the program hung after the display went away ($mode, SIG$signal)"
        [ "$code" = 1 ] || fail "losing the display ($mode, SIG$signal) ended with $code"
        [ "$(cat "$work/err.log")" = "tessarine: the X display went away" ] ||
            fail "losing the display ($mode, SIG$signal) said: $(cat "$work/err.log")"
    done <<'RUNS'
TERM -
KILL -
KILL --window
KILL --root
RUNS
    ;;
display-gone-at-end)
    # As at logout: the program is told to end and its server goes at the same moment. Whatever
    # it was doing when the connection broke (drawing, closing, destroying the window), it ends
    # promptly: with 0, or with 1 and its one line.
    for run in 1 2 3 4 5 6; do
        start_x
        start_app
        wait_for_figure
        kill -TERM "$app_pid"
        kill "$xvfb_pid"
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=
        wait_exit
        [ "$code" != timeout ] || fail "run $run: still running $WAIT_SECONDS s after SIGTERM and the server's end"
        case $code in
        0) ;;
        1) [ "$(cat "$work/err.log")" = "tessarine: the X display went away" ] ||
               fail "run $run said: $(cat "$work/err.log")" ;;
        *) fail "run $run ended with $code; stderr: $(cat "$work/err.log")" ;;
        esac
    done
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
    for before in 0 1 2 3 4 5 6 7 8; do
        printf 'screen 1024 768\ntick %s\nmove 512 384\ntick\npng %s\n' "$before" "$work/h$before.png" |
            "$replay" || fail "replay failed"
        convert "$work/h$before.png" -depth 8 "rgb:$work/h$before.rgb"
    done
    wait_for_figure
    # Screenshots until one is exactly a headless frame: the first ones may still show the
    # window being mapped, or a pose a busy machine has not yet replaced.
    matched=
    matches_headless() {
        shot real
        convert "$work/real.png" -depth 8 "rgb:$work/real.rgb"
        for before in 0 1 2 3 4 5 6 7 8; do
            if cmp -s "$work/real.rgb" "$work/h$before.rgb"; then matched=$before; return 0; fi
        done
        return 1
    }
    wait_for "$WAIT_SECONDS" matches_headless || fail "the window matches no headless frame"
    ;;
unseen)
    # Nothing seen, nothing drawn: unmapped, covered by another window, or marked hidden as a
    # compositing window manager marks a minimised window, the program sleeps; input while it
    # is covered steers all the same (the picture seen again is the replay's for that input),
    # and SIGTERM still ends it. (Xvfb has no DPMS extension: a monitor powered off is not
    # shown.)
    [ -x "$replay" ] || fail "needs tessarine-replay"
    start_x
    xdotool mousemove 512 384
    start_app
    win=$(head -n1 "$work/window")
    wait_for_figure
    xdotool mousemove 512 384
    wait_for "$WAIT_SECONDS" holds_still a || fail "the figure did not stop with the pointer at the centre"
    wait_until awake || fail "the program sleeps while it is seen"
    xdotool windowunmap --sync "$win"
    wait_until asleep || fail "the program does not sleep unmapped"
    xdotool windowmap --sync "$win"
    wait_until awake || fail "the program does not wake mapped again"
    start_helper 1024x768+0+0
    wait_until asleep || fail "the program does not sleep covered"
    kill "$helper_pid"; wait "$helper_pid" 2>/dev/null; helper_pid=
    wait_until awake || fail "the program does not wake uncovered"
    hide() { xprop -id "$win" -f _NET_WM_STATE 32a -set _NET_WM_STATE "$1"; }
    hide _NET_WM_STATE_HIDDEN
    wait_until asleep || fail "the program does not sleep marked hidden"
    hide _NET_WM_STATE_FULLSCREEN
    wait_until awake || fail "the program does not wake shown again"
    # Covered by a window that lets the pointer through, a press and a drag change the
    # perspective all the same.
    start_helper 1024x768+0+0 click-through
    wait_until asleep || fail "the program does not sleep covered by an overlay"
    xdotool mousedown 1 mousemove 512 0 mouseup 1
    wait_until asleep || fail "input woke the program for good"
    kill "$helper_pid"; wait "$helper_pid" 2>/dev/null; helper_pid=
    wait_until awake || fail "the program does not wake uncovered"
    for before in $(seq 0 19); do
        printf 'screen 1024 768\ntick %s\nmove 512 384\ntick\ndown 512 384\ndrag 512 0\ntick\npng %s\n' \
            "$before" "$work/h$before.png" | "$replay" || fail "replay failed"
        convert "$work/h$before.png" -depth 8 "rgb:$work/h$before.rgb"
    done
    matched=
    matches_replay() {
        shot real
        convert "$work/real.png" -depth 8 "rgb:$work/real.rgb"
        for before in $(seq 0 19); do
            if cmp -s "$work/real.rgb" "$work/h$before.rgb"; then matched=$before; return 0; fi
        done
        return 1
    }
    wait_for "$WAIT_SECONDS" matches_replay || fail "seen again, the window shows no frame of the same input"
    hide _NET_WM_STATE_HIDDEN
    wait_until asleep || fail "the program does not sleep marked hidden again"
    kill -TERM "$app_pid"
    wait_exit
    [ "$code" = 0 ] || fail "SIGTERM while unseen: exit $code"
    ;;
no-display)
    set +e
    env -u DISPLAY -u WAYLAND_DISPLAY "$program" >"$work/out.log" 2>"$work/err.log"
    code=$?
    set -e
    [ "$code" = 1 ] || fail "exit $code without a display"
    grep -qi 'display' "$work/err.log" || fail "no clear message: $(cat "$work/err.log")"
    ;;
nowhere-drivers)
    # SDL's drivers that draw into memory only, with and without a display to fall back on:
    # one line and exit 1, never a run nobody can see. No window and no box appears.
    start_x
    for driver in dummy offscreen; do
        for display in "$DISPLAY" ""; do
            DISPLAY=$display SDL_VIDEODRIVER=$driver timeout 20 "$program" >"$work/out.log" 2>"$work/err.log"
            code=$?
            [ "$code" = 1 ] || fail "SDL_VIDEODRIVER=$driver DISPLAY=$display: exit $code"
            [ "$(wc -l <"$work/err.log")" = 1 ] && grep -q "^tessarine: SDL_VIDEODRIVER=$driver gives no display" "$work/err.log" ||
                fail "SDL_VIDEODRIVER=$driver DISPLAY=$display said: $(cat "$work/err.log")"
        done
    done
    xdotool search --name '^Tessarine$' >/dev/null 2>&1 && fail "a window was shown"
    ;;
depth8)
    # SDL has no window surface for an 8-bit screen: the program says why and fails, and its
    # window is never shown.
    start_x 1024x768x8
    launch
    box=$(wait_for_box) || exit 1
    grep -q 'cannot draw on the window' "$work/err.log" || fail "no reason given: $(cat "$work/err.log")"
    xdotool search --onlyvisible --class tessarine >/dev/null 2>&1 && fail "a window was shown"
    xdotool key --window "$box" Return
    wait_exit
    [ "$code" = 1 ] || fail "exit $code"
    ;;
surface-memory)
    # At 3840x2160 with too little address space for the window's surface, the start-up fails
    # with the reason. The limit is found on this machine: what the program uses when it runs,
    # less half of its 33 MB surface.
    start_x 3840x2160x24
    vm=$(measure_vm) || exit 1
    LIMIT_KB=$((vm - 16000)) launch
    box=$(wait_for_box) || exit 1
    grep -q 'cannot draw on the window: ' "$work/err.log" ||
        fail "with $((vm - 16000)) kB of $vm: $(cat "$work/err.log")"
    xdotool key --window "$box" Return
    wait_exit
    [ "$code" = 1 ] || fail "exit $code"
    ;;
surface-lost)
    # The window can be drawn on at start-up, but not after the screen grew: the program says
    # so once and fails. Growing from 640x480 to 1600x1200 needs 2 x 7.3 MB more for the window
    # and the back buffer, which the limit allows, and 7.3 MB more for the surface, which it does
    # not.
    start_xephyr 640x480
    vm=$(measure_vm) || exit 1
    LIMIT_KB=$((vm + 16000)) start_app
    wait_for_figure
    xrandr -s 1600x1200 >/dev/null 2>&1 || fail "xrandr could not resize"
    box=$(wait_for_box) || exit 1
    [ "$(grep -c 'cannot draw on the window any more' "$work/err.log")" = 1 ] ||
        fail "with $((vm + 16000)) kB of $vm: $(cat "$work/err.log")"
    xdotool key --window "$box" Return
    wait_exit
    [ "$code" = 1 ] || fail "exit $code"
    ;;
box-sigterm|box-sigint)
    # A start-up failure's message box does not hold the process: the signal ends it with the
    # failure's status, and the box goes with it.
    start_x 1024x768x8
    launch
    wait_for_box >/dev/null
    children=$(ps -o pid= --ppid "$app_pid")
    kill -"${case_name#box-sig}" "$app_pid"
    wait_exit
    [ "$code" = 1 ] || fail "exit $code"
    wait_until no_box || fail "the box stayed on the screen for $WAIT_SECONDS s"
    for child in $children; do
        # Gone, or dead and waiting for a reaper that does not come.
        state=$(ps -o stat= -p "$child" | cut -c1)
        [ -z "$state" ] || [ "$state" = Z ] || fail "the box's process $child lives on ($state)"
    done
    ;;
box-no-fonts)
    # An X server with only its built-in fonts cannot show SDL's message box. A start-up failure
    # is still said on standard error, and the program still ends with its status.
    start_x 1024x768x8 -fp built-ins
    launch
    wait_exit
    [ "$code" = 1 ] || fail "exit $code; stderr: $(cat "$work/err.log")"
    grep -q '^tessarine: cannot draw on the window' "$work/err.log" ||
        fail "the failure was not said on standard error: $(cat "$work/err.log")"
    no_box || fail "a message box is on the screen"
    ;;
resolution)
    # The display changes resolution while the figure stands still: the window covers the new
    # screen and the figure, in the same pose, is centred on it.
    start_xephyr 1024x768
    xdotool mousemove 512 384
    start_app
    wait_for_figure
    xdotool mousemove 512 384
    wait_for "$WAIT_SECONDS" holds_still before || fail "the figure did not stop with the pointer at the centre"
    read -r w h x y < <(extent before | tr 'x+' '  ')
    for size in 1280x1024 800x600; do
        xrandr -s "$size" >/dev/null 2>&1 || fail "xrandr could not switch to $size"
        window=$(head -n1 "$work/window")
        covers() {
            xdotool getwindowgeometry "$window" | tr '\n' ' ' |
                grep -q "Position: 0,0 .*Geometry: $size"
        }
        wait_until covers ||
            fail "the window does not cover $size: $(xdotool getwindowgeometry "$window")"
        sw=${size%x*}
        sh=${size#*x}
        dx=$((sw / 2 - 512))
        dy=$((sh / 2 - 384))
        # The program draws at the new size on its next tick, which a busy machine may delay; if
        # it never does, the checks below say what the screen shows instead.
        moved() { shot "after$size" && [ "$(extent "after$size")" = "${w}x${h}+$((x + dx))+$((y + dy))" ]; }
        wait_for "$WAIT_SECONDS" moved || true
        [ "$(identify -format '%wx%h' "$work/after$size.png")" = "$size" ] || fail "screen not $size"
        [ "$(extent "after$size")" = "${w}x${h}+$((x + dx))+$((y + dy))" ] ||
            fail "at $size the figure is $(extent "after$size"), not ${w}x${h}+$((x + dx))+$((y + dy))"
        convert "$work/before.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/pose-a.png"
        convert "$work/after$size.png" -crop "${w}x${h}+$((x + dx))+$((y + dy))" +repage "$work/pose-b.png"
        [ "$(differing pose-a pose-b)" = 0 ] || fail "the pose changed at $size"
    done
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
    ;;
saver-window-id|saver-root)
    # Drawing in a window another program made, as under a screen-saver daemon: the figure is
    # centred in that window, the rest of the screen is left alone, SIGTERM ends it with 0.
    start_x 1024x768x24 -wr
    rect=640x480+360+260
    start_helper "$rect"
    sleep 0.2
    shot base
    if [ "$case_name" = saver-root ]; then
        XSCREENSAVER_WINDOW=$helper_window launch --root
    else
        launch --window-id "$helper_window"
    fi
    wait_for_figure
    shot drawn
    expect_centred_in drawn "$rect"
    same_outside base drawn "$rect" || fail "the program drew outside the window"
    # Keys and the mouse do nothing: the pointer on the window's centre and Esc leave it spinning.
    xdotool mousemove 680 500 click 1 key Escape
    expect_moving
    kill -TERM "$app_pid"
    wait_exit
    [ "$code" = 0 ] || fail "SIGTERM: exit $code"
    [ ! -s "$work/err.log" ] || fail "said: $(cat "$work/err.log")"
    ;;
saver-resize)
    # The given window changes size: the figure is centred in it again.
    start_x 1024x768x24 -wr
    start_helper 640x480+360+260
    launch --window-id "$helper_window"
    wait_for_figure
    for size in 400x300 660x500; do
        xdotool windowsize "$helper_window" "${size%x*}" "${size#*x}"
        wait_centred_in "resized$size" "$size+360+260"
    done
    kill -TERM "$app_pid"
    wait_exit
    [ "$code" = 0 ] || fail "SIGTERM: exit $code"
    ;;
saver-gone)
    # The window's owner destroys it: the work is over, not failed.
    start_x 1024x768x24 -wr
    start_helper 640x480+360+260
    launch --window-id "$helper_window"
    wait_for_figure
    kill -USR1 "$helper_pid"
    wait_exit
    [ "$code" = 0 ] || fail "exit $code after the window went away"
    [ ! -s "$work/err.log" ] || fail "said: $(cat "$work/err.log")"
    ;;
saver-gone-at-start)
    # The window's owner destroys it while the program starts, at moments from before its first
    # look at the window to after its first frame: the program ends quietly with 0, or says on
    # one line that the window is not there or went away, with 2. No X error ever reaches
    # Xlib's handler. The moments follow how fast the program starts on this machine now: how
    # long it takes to find that a window id names nothing, which is when it first looks.
    start_x 1024x768x24 -wr
    t0=$(date +%s%N)
    "$program" --window-id 0x1 2>/dev/null
    looked=$((($(date +%s%N) - t0) / 1000000))
    codes=
    for step in $(seq 0 13); do
        delay_ms=$((looked * 3 / 10 + step * (looked * 7 / 10 + 150) / 13))
        [ "$delay_ms" -lt 0 ] && delay_ms=0
        delay=$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))
        start_helper 640x480+360+260
        [ -n "$helper_window" ] || fail "the helper printed no window id: $(cat "$work/helper.err")"
        launch --window-id "$helper_window"
        sleep "$delay"
        kill -USR1 "$helper_pid"
        wait_exit
        case $code in
        0) [ ! -s "$work/err.log" ] || fail "after ${delay} s: exit 0, but it said: $(cat "$work/err.log")" ;;
        2) [ "$(wc -l <"$work/err.log")" = 1 ] && grep -qE "^tessarine: 0x[0-9a-f]+ \([0-9]+\) (is not a window|went away)" "$work/err.log" ||
            fail "after ${delay} s: exit 2 with: $(cat "$work/err.log")" ;;
        *) fail "after ${delay} s: exit $code: $(cat "$work/err.log")" ;;
        esac
        kill "$helper_pid" 2>/dev/null
        wait "$helper_pid" 2>/dev/null
        helper_pid=
        codes+=" ${delay}:$code"
    done
    echo "a window id checked after $looked ms; delay:exit$codes"
    ;;
saver-input-only)
    # An InputOnly window has no pixels to draw in: one line, exit 2, given either way.
    start_x
    start_helper 640x480+100+100 input-only
    for way in window-id xscreensaver; do
        if [ $way = window-id ]; then
            launch --window-id "$helper_window"
        else
            XSCREENSAVER_WINDOW=$helper_window launch --root
        fi
        wait_exit
        [ "$code" = 2 ] || fail "$way: exit $code: $(cat "$work/err.log")"
        [ "$(wc -l <"$work/err.log")" = 1 ] && grep -q "^tessarine: $helper_window (.*) is an InputOnly window" "$work/err.log" ||
            fail "$way said: $(cat "$work/err.log")"
    done
    ;;
root-resolution)
    # Drawn on the root window, named in any of three ways, the figure follows the root through
    # changes of resolution; SIGTERM still ends it with 0 and nothing said.
    start_xephyr 1024x768
    root=$(xwininfo -root | awk '/Window id:/ {print $4}')
    for way in root window-id xscreensaver; do
        xrandr -s 1024x768 >/dev/null 2>&1 || fail "xrandr could not switch back to 1024x768"
        case $way in
        root) launch --root ;;
        window-id) launch --window-id "$root" ;;
        xscreensaver) XSCREENSAVER_WINDOW=$root launch --root ;;
        esac
        wait_for_figure
        sizes=1280x1024
        [ $way = root ] && sizes="1280x1024 800x600"
        for size in $sizes; do
            xrandr -s "$size" >/dev/null 2>&1 || fail "xrandr could not switch to $size"
            wait_centred_in "$way$size" "$size+0+0"
        done
        kill -0 "$app_pid" 2>/dev/null || fail "$way: it ended: $(cat "$work/err.log")"
        kill -TERM "$app_pid"
        wait_exit
        [ "$code" = 0 ] || fail "$way: exit $code: $(cat "$work/err.log")"
        [ ! -s "$work/err.log" ] || fail "$way: it said: $(cat "$work/err.log")"
    done
    ;;
root-cleared)
    # When drawing on the root ends (SIGTERM, SIGINT), the root shows its background again.
    # The server does not reset (start_x), as a desktop's lives on when the program's connection
    # closes; one that reset when its last client left would repaint the root whatever the
    # program did.
    start_x 1024x768x24 -wr
    shot background
    for sig in TERM INT; do
        launch --root
        wait_for_figure
        kill -"$sig" "$app_pid"
        wait_exit
        [ "$code" = 0 ] || fail "SIG$sig: exit $code: $(cat "$work/err.log")"
        shot after
        left=$(differing background after)
        [ "$left" = 0 ] || fail "SIG$sig: $left pixels of the last frame stay on the root"
    done
    ;;
memory-follows-size)
    # Its own window made as large as the screen can be, then small: the resident memory follows
    # the size down. Made far larger than any screen the display can have: no memory is taken
    # for the part nobody could see.
    start_x 4096x3072x24
    start_app --window
    window=$(head -n1 "$work/window")
    wait_for_figure
    small=$(rss)
    xdotool windowsize "$window" 4096 3072
    # Two screen-sized images (the window's, shared with the server, and the back buffer), 48 MiB
    # each, of which only the pages written are resident: the back buffer is cleared every frame,
    # the window's image only where the picture changed (the rest stays the zeros it came with).
    rss_until -gt $((small + 45000)) || fail "never grew for 4096x3072: $now kB (from $small kB)"
    large=$now
    xdotool windowsize "$window" 800 600
    rss_until -lt $((small + 40000)) || fail "still $now kB at 800x600 (from $small kB, $large kB at 4096x3072)"
    xdotool windowsize "$window" 20000 20000
    sleep 1
    kill -0 "$app_pid" 2>/dev/null || fail "it ended at 20000x20000: $(cat "$work/err.log")"
    # The screen's most is its two images whole, however much of them the reading above caught
    # resident; a window's worth at 20000x20000 would be 1.6 GB each.
    most=$((small + 2 * 4096 * 3072 * 4 / 1024 + 8000))
    rss_until -lt "$most" || fail "$now kB at 20000x20000 (the screen's most is $most kB; $large kB was read at 4096x3072)"
    xdotool windowsize "$window" 800 600
    rss_until -lt $((small + 40000)) || fail "still $now kB at 800x600 after 20000x20000"
    ;;
memory-follows-size-window-id)
    # Another program's window goes through large and small sizes: the program's resident memory
    # follows the size down, to within a few MB of a fresh start at the last size (measured in
    # this run).
    start_x 4096x3072x24
    # The program has made the shared image for a window of WxH (the server's list of segments
    # names their creator).
    image_of() { awk -v pid="$app_pid" -v bytes=$(($1 * $2 * 4)) '$4 == bytes && $5 == pid {f = 1} END {exit !f}' /proc/sysvipc/shm; }
    start_helper 1024x768+0+0
    launch --window-id "$helper_window"
    wait_until image_of 1024 768 || fail "no image for 1024x768: $(cat "$work/err.log")"
    fresh=$(settled_rss)
    kill "$app_pid"
    wait_exit
    launch --window-id "$helper_window"
    wait_until image_of 1024 768 || fail "no image for 1024x768: $(cat "$work/err.log")"
    for size in 3840x2160 2560x1440 1920x1080 3840x2160 1280x720 2560x1600 1024x768; do
        w=${size%x*} h=${size#*x}
        xdotool windowsize "$helper_window" "$w" "$h"
        wait_until image_of "$w" "$h" || fail "no image for $size: $(cat "$work/err.log")"
        largest=$(rss)
    done
    rss_until -lt $((fresh + 6000)) ||
        fail "$now kB back at 1024x768 (a fresh start there: $fresh kB; $largest kB after the last change)"
    echo "resident: $fresh kB fresh at 1024x768, $now kB back at 1024x768"
    ;;
saver-own-window)
    # A window of its own to try the screen saver in: ordinary size, input ignored, closed by
    # the window manager with 0.
    start_x
    start_app --window
    window=$(head -n1 "$work/window")
    xdotool getwindowgeometry "$window" | grep 'Geometry: 800x600' >/dev/null ||
        fail "window: $(xdotool getwindowgeometry "$window")"
    wait_for_figure
    shot drawn
    read -r x y < <(xdotool getwindowgeometry "$window" | awk '/Position/ {print $2}' | tr ',' ' ')
    expect_centred_in drawn "800x600+$x+$y"
    xdotool mousemove $((x + 400)) $((y + 300)) click 1 key Escape
    expect_moving
    kill -0 "$app_pid" 2>/dev/null || fail "Esc ended it"
    [ -x "${TESSARINE_WM_CLOSE:-}" ] || fail "needs the wm-close helper"
    "$TESSARINE_WM_CLOSE" "$window" || fail "could not send the close request"
    wait_exit
    [ "$code" = 0 ] || fail "window-manager close: exit $code"
    ;;
saver-sleep-root|saver-sleep-window-id|saver-sleep-window)
    # A screen saver lets the display sleep: for 45 s of drawing, the X server's idle time (what
    # its own blanking and the DPMS power-down count from) only grows. Nothing here sends input.
    command -v xprintidle >/dev/null || fail "needs xprintidle"
    start_x
    case $case_name in
    saver-sleep-root) launch --root ;;
    saver-sleep-window-id)
        start_helper 640x480+100+100
        launch --window-id "$helper_window"
        ;;
    saver-sleep-window) launch --window ;;
    esac
    wait_for_figure
    started=$(now_ms)
    last=0
    while [ $(($(now_ms) - started)) -lt 45000 ]; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/err.log")"
        idle=$(xprintidle) || fail "xprintidle failed"
        [ "$idle" -ge "$last" ] ||
            fail "the idle time went back from $last ms to $idle ms, $((($(now_ms) - started) / 1000)) s in"
        last=$idle
        sleep 1
    done
    [ "$last" -ge 40000 ] || fail "the idle time is $last ms after 45 s of drawing"
    expect_moving
    echo "idle time after 45 s: $last ms"
    ;;
monitors-xinerama)
    # Two monitors of an X server with Xinerama (Xephyr's, as Xvfb lays its screens on top of
    # each other): the first head is the primary.
    start_x 3300x1200x24
    Xephyr -displayfd 3 +xinerama -extension RANDR -screen 1280x1024 -screen 1920x1080 \
        -nolisten tcp -noreset 3>"$work/nested" 2>"$work/xephyr.log" &
    xephyr_pid=$!
    use_new_display "$work/nested" "$work/xephyr.log" Xephyr
    check_two_monitors 1280x1024+0+0 1920x1080+1280+0
    ;;
saver-monitors|saver-keys|saver-xautolock|saver-primary-only)
    # tessarine --saver on two monitors of an X server with Xinerama (Xephyr's, 1280x1024 and
    # 1920x1080), over a desktop painted red: a figure centred on each monitor and nothing red
    # left; moves of 4 pixels steer, a larger one on the other monitor ends it with 0 and takes
    # every window with it. A key ends it too, and xautolock starts it. With --primary-only the
    # other monitor is black, and red again once a key has ended it.
    start_x 3300x1200x24
    Xephyr -displayfd 3 +xinerama -extension RANDR -screen 1280x1024 -screen 1920x1080 \
        -nolisten tcp -noreset 3>"$work/nested" 2>"$work/xephyr.log" &
    xephyr_pid=$!
    use_new_display "$work/nested" "$work/xephyr.log" Xephyr
    xsetroot -solid '#ff0000' || fail "could not paint the desktop"
    xdotool mousemove 300 300
    saver_windows() { xdotool search --name '^Tessarine$' 2>/dev/null | wc -l; }
    covered() {
        shot saver
        [ "$(convert "$work/saver.png" -fill black +opaque '#ff0000' -fill white -opaque '#ff0000' \
            -format '%[fx:int(mean*w*h+0.5)]' info:)" = 0 ] &&
            centred_in saver 1280x1024+0+0 >/dev/null && centred_in saver 1920x1080+1280+0 >/dev/null
    }
    case $case_name in
    saver-monitors)
        launch --saver
        wait_until covered || fail "not covered: $(centred_in saver 1280x1024+0+0; centred_in saver 1920x1080+1280+0)"
        [ "$(saver_windows)" = 2 ] || fail "$(saver_windows) windows, not one a monitor"
        xdotool mousemove 304 296
        xdotool mousemove 300 300
        # Drawing goes on after the small moves.
        expect_moving
        kill -0 "$app_pid" 2>/dev/null || fail "a move within 4 pixels ended it"
        xdotool mousemove 2000 500
        wait_exit
        [ "$code" = 0 ] || fail "a large move: exit $code"
        no_windows() { [ "$(saver_windows)" = 0 ]; }
        wait_until no_windows || fail "$(saver_windows) windows stayed"
        ;;
    saver-keys)
        for way in key button SIGHUP SIGINT SIGTERM; do
            launch --saver
            wait_until covered || fail "$way: not covered"
            case $way in
            key) xdotool key a ;;
            button) xdotool click 1 ;;
            *) kill -"$way" "$app_pid" ;;
            esac
            wait_exit
            [ "$code" = 0 ] || fail "$way: exit $code"
        done
        ;;
    saver-primary-only)
        launch --saver --primary-only
        black_beside() {
            shot saver
            [ "$(convert "$work/saver.png" -fill black +opaque '#ff0000' -fill white -opaque '#ff0000' \
                -format '%[fx:int(mean*w*h+0.5)]' info:)" = 0 ] &&
                centred_in saver 1280x1024+0+0 >/dev/null && all_black_in saver 1920x1080+1280+0
        }
        wait_until black_beside || fail "not the figure on the primary monitor and black beside it"
        [ "$(saver_windows)" = 1 ] || fail "$(saver_windows) windows with a figure, not one"
        xdotool key a
        wait_exit
        [ "$code" = 0 ] || fail "a key: exit $code"
        red_again() {
            shot after
            [ "$(convert "$work/after.png" -crop 1920x1080+1280+0 +repage -fill white +opaque '#ff0000' \
                -fill black -opaque '#ff0000' -format '%[fx:int(mean*w*h+0.5)]' info:)" = 0 ]
        }
        wait_until red_again || fail "the black window outlived the saver"
        ;;
    saver-xautolock)
        command -v xautolock >/dev/null || fail "needs xautolock (scripts/bootstrap.sh test)"
        printf '#!/bin/sh\necho $$ >"%s"\nexec "%s" --saver 2>"%s"\n' "$work/saver.pid" "$program" \
            "$work/err.log" >"$work/saver.sh"
        chmod 755 "$work/saver.sh"
        xautolock -time 1 -locker "$work/saver.sh" >"$work/xautolock.log" 2>&1 &
        helper_pid=$!
        # Told to start its locker now, as it does after its minute of idleness.
        started() { xautolock -locknow >/dev/null 2>&1 && test -s "$work/saver.pid"; }
        wait_until started || fail "xautolock did not start the saver: $(cat "$work/xautolock.log")"
        app_pid=$(cat "$work/saver.pid")
        wait_until covered || fail "not covered"
        # The X server's idle time, which its blanking and power-down count from, goes on.
        before=$(xprintidle)
        grows() { [ "$(xprintidle)" -gt $((before + 1000)) ]; }
        wait_until grows || fail "the idle time does not grow while the saver runs"
        xdotool key a
        saver_gone() { ! kill -0 "$app_pid" 2>/dev/null; }
        wait_until saver_gone || fail "a key did not end the saver"
        app_pid=
        ;;
    esac
    ;;
monitors-setmonitor)
    # One screen split into two monitors as `xrandr --setmonitor` declares them, the right one
    # primary: SDL knows only the one screen. (The server does not reset (start_x): Xvfb would
    # forget them when xrandr, its only client, leaves.)
    start_x 3200x1080x24
    xrandr --setmonitor left 1280/339x1024/271+0+0 screen >/dev/null &&
        xrandr --setmonitor '*right' 1920/508x1080/286+1280+0 none >/dev/null ||
        fail "could not declare the monitors"
    check_two_monitors 1920x1080+1280+0 1280x1024+0+0
    ;;
saver-bad-arguments)
    # Mistakes in the arguments: one line on standard error and exit 2, before any window.
    start_x
    start_helper 10x10+0+0
    refused() {
        "$@" >"$work/out.log" 2>"$work/err.log"
        code=$?
        [ "$code" = 2 ] || fail "$*: exit $code"
        [ "$(wc -l <"$work/err.log")" = 1 ] && grep -q '^tessarine: ' "$work/err.log" ||
            fail "$*: $(cat "$work/err.log")"
    }
    for args in "--window-id 0x1fffff0" "--window-id 999999999" "--window-id abc" "--window-id" \
                "--frobnicate" "--root --window" "--window-id=0" "--speed 50" "--window --speed" \
                "--window --speed 0" "--window --speed=101" "--root --speed fast"; do
        # shellcheck disable=SC2086
        refused "$program" $args
    done
    refused env XSCREENSAVER_WINDOW=junk "$program" --root
    refused env XSCREENSAVER_WINDOW=0x1fffff0 "$program" --root
    # The window of another client that is no longer there.
    kill -USR1 "$helper_pid"
    sleep 0.2
    "$program" --window-id "$helper_window" >"$work/out.log" 2>"$work/err.log"
    code=$?
    [ "$code" = 2 ] && grep -q 'is not a window' "$work/err.log" || fail "destroyed window: exit $code"
    "$program" --help >"$work/out.log" || fail "--help failed"
    for mode in --root --window-id --window --speed; do
        grep -q -- "$mode" "$work/out.log" || fail "--help does not name $mode"
    done
    ;;
xscreensaver)
    # The real daemon runs the program as its hack: activated, the figure fills the screen;
    # deactivated, the daemon's SIGTERM ends it without a word. The daemon refuses to start hacks
    # as root, so as root it runs as nobody, with a home and a copy of the program of its own.
    start_x 1024x768x24 -ac
    prepare_daemon_home
    cp "$program" "$home/tessarine"
    run_daemon "$home/tessarine --root" "^$home/tessarine --root"
    ;;
xscreensaver-installed)
    # `make install` puts the hack where the daemon looks (its own directory, which it puts on the
    # PATH of its hacks): the daemon, told only `tessarine --root`, finds it through that link.
    [ -n "${TESSARINE_BUILD_DIR:-}" ] || fail "needs TESSARINE_BUILD_DIR"
    start_x 1024x768x24 -ac
    prepare_daemon_home
    prefix=$work/prefix
    cmake --install "$TESSARINE_BUILD_DIR" --prefix "$prefix" >"$work/install.log" 2>&1 ||
        fail "install failed: $(cat "$work/install.log")"
    chmod -R a+rX "$prefix"
    hackdir=$prefix/libexec/xscreensaver
    [ -L "$hackdir/tessarine" ] || fail "no hack link in $hackdir"
    as_user=(env PATH="$hackdir:$PATH" "${as_user[@]}")
    [ "$(id -u)" = 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups
                                   env PATH="$hackdir:$PATH" HOME="$home" DISPLAY="$DISPLAY")
    run_daemon "tessarine --root" "^tessarine --root"
    ;;
xscreensaver-system)
    # The hack as a package installs it: the daemon, told only `tessarine --root`, finds it in its
    # own directory, the only place it can, as the PATH it is given holds just its two commands.
    [ -x /usr/libexec/xscreensaver/tessarine ] || fail "no hack in /usr/libexec/xscreensaver"
    start_x 1024x768x24 -ac
    prepare_daemon_home
    mkdir -p "$work/bin"
    ln -s "$(command -v xscreensaver)" "$(command -v xscreensaver-command)" "$work/bin/"
    as_user=(env PATH="$work/bin" HOME="$home" DISPLAY="$DISPLAY")
    [ "$(id -u)" = 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups "${as_user[@]}")
    run_daemon "tessarine --root" "^tessarine --root"
    ;;
*)
    fail "unknown case"
    ;;
esac
echo "ok [$case_name]"

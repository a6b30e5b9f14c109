#!/usr/bin/env bash
# End-to-end checks of the program's native Wayland host in its own headless sway (one 1024x768
# output, pixman renderer, no input devices), judged from grim's screenshots; keys come from
# wtype, the pointer from the wl-pointer helper (the compositor's virtual pointer protocol).
# sway refuses to run as root: as root, everything Wayland runs as nobody, with a runtime
# directory and a home of its own.
#
#   wayland.sh CASE PATH-TO-TESSARINE [PATH-TO-TESSARINE-REPLAY]
#   (TESSARINE_WL_POINTER and TESSARINE_WL_WINDOW name the helpers)
#
# Every wait polls with a deadline and says what it waited for; nothing assumes a frame rate.
set -uo pipefail

case_name=$1
program=$2
replay=${3:-}
work=$(mktemp -d)
chmod 755 "$work"
compositor_pid=
xvfb_pid=
app_pid=
pointer_pid=
window_pid=

cleanup() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
    [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null
    [ -n "$pointer_pid" ] && kill "$pointer_pid" 2>/dev/null
    [ -n "$compositor_pid" ] && kill "$compositor_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    [ -n "${WAYLAND_KEEP:-}" ] && cp -r "$work" "$WAYLAND_KEEP"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL [wayland.$case_name]: $*" >&2
    [ -s "$work/err.log" ] && echo "program said: $(cat "$work/err.log")" >&2
    exit 1
}

# The waits for a program that sleeps (asleep, awake); the rest is this script's own.
. "$(dirname "$0")/../support/waits.sh"
. "$(dirname "$0")/../support/signals.sh"
. "$(dirname "$0")/../support/memory.sh"

for tool in sway grim wtype swaymsg convert compare weston; do
    command -v "$tool" >/dev/null || fail "needs $tool (scripts/bootstrap.sh test)"
done

# Milliseconds on a monotonic-enough clock (bash's own, no process started).
now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }

# Polls a command for up to a minute: on a loaded machine a compositor, and each screenshot, can
# take seconds.
wait_until() {
    local end=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$end" ]; do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

# The user everything Wayland runs as, with its own runtime directory and home.
mkdir -m 700 "$work/run"
mkdir -m 755 "$work/home"
as_user=(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_RUNTIME_DIR="$work/run")
if [ "$(id -u)" = 0 ]; then
    chown 65534:65534 "$work/run" "$work/home"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups "${as_user[@]}")
fi

# Starts sway with the given output mode and scale and waits for its sockets; from then on as_user
# carries WAYLAND_DISPLAY and SWAYSOCK.
start_sway() {
    cat >"$work/sway.config" <<EOF
output HEADLESS-1 mode ${1:-1024x768} position 0 0 scale ${2:-1}
# The compositor draws the pointer into its screenshots: hidden when it rests.
seat * hide_cursor 100
default_border none
default_floating_border none
for_window [app_id="wl-window"] floating enable, resize set 200 200, move position 412 284
EOF
    "${as_user[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
    compositor_pid=$!
    sockets() { ls "$work/run" 2>/dev/null | grep '^wayland-[0-9]*$' >/dev/null && ls "$work/run" | grep '^sway-ipc' >/dev/null; }
    wait_until sockets || fail "sway did not start: $(tail -5 "$work/sway.log")"
    local display ipc
    display=$(ls "$work/run" | grep '^wayland-[0-9]*$' | head -n1)
    ipc=$(ls "$work/run" | grep '^sway-ipc' | head -n1)
    as_user+=(WAYLAND_DISPLAY="$display" SWAYSOCK="$work/run/$ipc")
    wait_until "${as_user[@]}" swaymsg -t get_outputs >/dev/null 2>&1 || fail "sway does not answer"
}

# The pointer helper, fed through a pipe; point X Y / press / release / click wait for it.
start_pointer() {
    [ -x "${TESSARINE_WL_POINTER:-}" ] || fail "needs the wl-pointer helper"
    mkfifo "$work/pointer.in"
    "${as_user[@]}" "$TESSARINE_WL_POINTER" "$@" <"$work/pointer.in" >"$work/pointer.out" 2>&1 &
    pointer_pid=$!
    exec 7>"$work/pointer.in"
    wait_until grep -q ready "$work/pointer.out" || fail "no virtual pointer: $(cat "$work/pointer.out")"
}
# The count of answers is read on every poll (a function, not an argument expanded once when the
# wait starts, which would judge only whether the helper had answered before the first poll).
pointer_answers() { grep -c ok "$work/pointer.out"; }
more_answers_than() { [ "$(pointer_answers)" -gt "$1" ]; }
pointer_do() {
    local before
    before=$(pointer_answers)
    echo "$*" >&7
    wait_until more_answers_than "$before" ||
        fail "the pointer did not carry out '$*': $(cat "$work/pointer.out")"
}

# Starts the program (no X display, so only Wayland is there) with the given arguments.
launch() {
    "${as_user[@]}" "$program" "$@" >"$work/out.log" 2>"$work/err.log" 7>&- &
    app_pid=$!
}

# A screenshot of the whole layout, or of one output with -o NAME.
shot() {
    local name=$1
    shift
    "${as_user[@]}" grim "$@" - >"$work/$name.png" 2>"$work/grim.log" ||
        fail "screenshot failed: $(cat "$work/grim.log")"
}
# Grey pixels: neither black nor white, the faces' fill.
count_grey() {
    convert "$work/$1.png" -fill black -opaque white -fill white +opaque black \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
extent() { convert "$work/$1.png" -format '%@' info:; }
differing() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1; }

wait_for_figure() {
    local end=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$end" ]; do
        shot first "$@"
        # Faces on a black screen (not the compositor's grey before anything is shown).
        [ "$(count_grey first)" -gt 1000 ] &&
            [ "$(convert "$work/first.png" -format '%[fx:mean < 0.1]' info:)" = 1 ] && return 0
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
        sleep 0.1
    done
    fail "no figure was drawn"
}

# Whether the figure's bounding box in the screenshot is centred on a screen of WxH, within 40
# pixels (the box of a turning figure is not symmetric); says where it is when it is not.
centred() {
    local w h fw fh fx fy
    read -r w h < <(echo "$2" | tr 'x' ' ')
    read -r fw fh fx fy < <(extent "$1" | tr 'x+' '   ')
    local dx=$((2 * fx + fw - w)) dy=$((2 * fy + fh - h))
    if [ "${fw:-0}" -lt 50 ] || [ "${dx#-}" -gt 80 ] || [ "${dy#-}" -gt 80 ]; then
        echo "figure ${fw}x${fh}+${fx}+${fy} not centred on $2"
        return 1
    fi
}

# Two screenshots 300 ms apart differ (the figure turns) within a minute.
expect_moving() {
    local end=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$end" ]; do
        shot a "$@"
        sleep 0.3
        shot b "$@"
        [ "$(differing a b)" -gt 100 ] && return 0
    done
    fail "the figure does not move"
}

# Waits up to 30 seconds for the program to end; sets code to its exit code or "timeout".
wait_exit() {
    code=timeout
    for _ in $(seq 600); do
        if ! kill -0 "$app_pid" 2>/dev/null; then
            wait "$app_pid"
            code=$?
            app_pid=
            return 0
        fi
        sleep 0.05
    done
}

# wtype's keyboard is a new device each time: it waits until the program has its keymap.
key() { "${as_user[@]}" wtype -s 500 "$@" || fail "wtype $*"; }

# Starts the program with the pointer standing on the centre of HEADLESS-1 (CX, CY) and waits
# until the figure has stopped turning: the pose of its first few frames. The pointer's positions
# are in a layout of WIDTH x HEIGHT. Screenshots are of HEADLESS-1.
start_still() {
    local cx=${3:-$(($1 / 2))} cy=${4:-$(($2 / 2))}
    start_pointer "$1" "$2"
    pointer_do move "$cx" "$cy"
    launch
    wait_for_figure -o HEADLESS-1
    pointer_do move "$cx" "$cy"
    local end=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$end" ]; do
        shot still-a -o HEADLESS-1
        sleep 0.3
        shot still-b -o HEADLESS-1
        [ "$(differing still-a still-b)" = 0 ] && return 0
    done
    fail "the figure does not stand still with the pointer on the centre"
}

# Whether the still picture (still-b) equals one of tessarine-replay's frames of a WxH screen
# with the pointer on its centre: the start-up spin repeats every 20 ticks, so every pose it can
# stop in is among those.
matches_replay() {
    local w=$1 h=$2 before
    convert "$work/still-b.png" -depth 8 "rgb:$work/real.rgb"
    for before in $(seq 0 19); do
        printf 'screen %s %s\ntick %s\nmove %s %s\ntick\npng %s\n' "$w" "$h" "$before" \
            $((w / 2)) $((h / 2)) "$work/h$before.png" | "$replay" || fail "replay failed"
        convert "$work/h$before.png" -depth 8 "rgb:$work/h$before.rgb"
        cmp -s "$work/real.rgb" "$work/h$before.rgb" && return 0
    done
    return 1
}

# A second output, HEADLESS-2, with the given mode, scale and place in the layout.
second_output() {
    "${as_user[@]}" swaymsg create_output >/dev/null || fail "sway made no second output"
    "${as_user[@]}" swaymsg output HEADLESS-2 mode "$1" scale "$2" position "$3" 0 >/dev/null ||
        fail "could not set up the second output"
}

# Waits for the screen saver: a figure on each named output (OUTPUT:WxH in the output's pixels),
# centred on it.
wait_for_saver() {
    local output name size
    for output in "$@"; do
        name=${output%:*}
        size=${output#*:}
        wait_for_figure -o "$name"
        cp "$work/first.png" "$work/$name.png"
        [ "$(identify -format '%wx%h' "$work/$name.png")" = "$size" ] ||
            fail "$name was shot at $(identify -format '%wx%h' "$work/$name.png")"
        why=$(centred "$name" "$size") || fail "on $name: $why"
    done
}

alive() { kill -0 "$app_pid" 2>/dev/null; }

case "$case_name" in
fullscreen)
    # The window covers the output, full screen, keeps it awake, and shows the figure centred.
    start_sway
    launch
    wait_for_figure
    # sway applies what a new window asks for over a few transactions: waited for.
    in_tree() { "${as_user[@]}" swaymsg -t get_tree | grep "$1" >/dev/null; }
    wait_until in_tree '"app_id": "tessarine"' || fail "no window with the app id tessarine"
    wait_until in_tree '"fullscreen_mode": 1' || fail "the window is not full screen"
    wait_until in_tree '"inhibit_idle": true' || fail "the window does not keep the output awake"
    why=$(centred first 1024x768) || fail "$why"
    ;;
same-frames|same-frames-scale2)
    # Standing still, the window shows exactly what tessarine-replay draws for that pose. On an
    # output of scale 2 the window is 512x384 in the compositor's units, and the picture is still
    # drawn at the output's 1024x768, pixel for pixel.
    [ -x "$replay" ] || fail "needs tessarine-replay"
    if [ "$case_name" = same-frames-scale2 ]; then
        start_sway 1024x768 2
        start_still 512 384
    else
        start_sway
        start_still 1024 768
    fi
    matches_replay 1024 768 || fail "the window matches no headless frame"
    ;;
fractional-1.25|fractional-1.5|fractional-1.75)
    # On a fractional scale the window's buffer is the output's mode, one program pixel to one
    # output pixel: the screenshot is tessarine-replay's frame of that size, nothing resampled.
    # The modes are those whose size in the layout is whole (800x600) at each scale.
    [ -x "$replay" ] || fail "needs tessarine-replay"
    scale=${case_name#fractional-}
    case $scale in
    1.25) mode=1000x750 ;;
    1.5) mode=1200x900 ;;
    1.75) mode=1400x1050 ;;
    esac
    w=${mode%x*}
    h=${mode#*x}
    start_sway "$mode" "$scale"
    "${as_user[@]}" swaymsg -t get_outputs | grep -q '"width": 800' ||
        fail "sway did not lay out $mode at $scale as 800x600"
    export WAYLAND_DEBUG=client
    start_still "$w" "$h"
    unset WAYLAND_DEBUG
    [ "$(identify -format '%wx%h' "$work/still-b.png")" = "$mode" ] || fail "the output was shot at another size"
    # Every buffer the program made has the output's size: none at another size first.
    grep 'create_buffer' "$work/err.log" >"$work/buffers.log"
    [ -s "$work/buffers.log" ] || fail "no buffer in the protocol log"
    grep -v "create_buffer(new id wl_buffer@[0-9]*, 0, $w, $h, " "$work/buffers.log" >"$work/other.log" &&
        fail "a buffer of another size: $(head -n1 "$work/other.log")"
    grep -q 'wp_viewport@[0-9]*.set_destination(800, 600)' "$work/err.log" ||
        fail "the buffer is not shown at the surface's size through a viewport"
    matches_replay "$w" "$h" || fail "the window matches no headless frame of $mode"
    ;;
steering)
    # Off the centre the figure turns; a press and a drag with the left button change the
    # perspective, the same row giving the same picture.
    start_sway
    start_still 1024 768
    pointer_do move 700 250
    expect_moving
    pointer_do move 512 384
    pointer_do down
    sleep 0.3; shot parallel
    pointer_do move 512 0
    sleep 0.3; shot reversed
    pointer_do move 512 767
    sleep 0.3; shot strong
    pointer_do move 512 384
    sleep 0.3; shot parallel2
    pointer_do up
    [ "$(differing parallel parallel2)" = 0 ] || fail "the same row gave different pictures"
    [ "$(differing parallel reversed)" -gt 500 ] || fail "the top row looks parallel"
    [ "$(differing parallel strong)" -gt 500 ] || fail "the bottom row looks parallel"
    [ "$(differing reversed strong)" -gt 500 ] || fail "the top and bottom rows look alike"
    ;;
unseen)
    # Nothing seen, nothing drawn: on a hidden workspace no frame callback comes, and the program
    # sleeps until its workspace is shown again; SIGTERM still ends it while it sleeps. (A
    # headless sway 1.7 keeps its output on through `dpms off`: that case cannot be shown here.)
    start_sway
    launch
    wait_for_figure
    awake || fail "the program sleeps while it is seen"
    "${as_user[@]}" swaymsg workspace 2 >/dev/null || fail "swaymsg workspace 2"
    wait_until asleep || fail "the program does not sleep on a hidden workspace"
    "${as_user[@]}" swaymsg workspace 1 >/dev/null || fail "swaymsg workspace 1"
    wait_until awake || fail "the program does not wake on its workspace"
    expect_moving -o HEADLESS-1
    "${as_user[@]}" swaymsg workspace 2 >/dev/null || fail "swaymsg workspace 2"
    wait_until asleep || fail "the program does not sleep on a hidden workspace again"
    kill -TERM "$app_pid"
    wait_exit
    [ "$code" = 0 ] || fail "SIGTERM while unseen: exit $code"
    ;;
esc)
    # Other keys leave it running; Esc ends it with 0.
    start_sway
    launch
    wait_for_figure
    key -k Return -k space a
    sleep 0.3
    kill -0 "$app_pid" 2>/dev/null || fail "a key other than Esc ended the program"
    key -k Escape
    wait_exit
    [ "$code" = 0 ] || fail "Esc: exit $code"
    ;;
key-from-new-keyboard)
    # The only keyboard appears as its key goes down (wtype's virtual keyboard types at once): the
    # press reaches the program as a key held when the new keyboard enters, and Esc ends it.
    start_sway
    for run in 1 2 3 4; do
        launch
        wait_for_figure
        "${as_user[@]}" wtype -k Escape || fail "wtype"
        wait_exit
        [ "$code" = 0 ] || fail "run $run: Esc from a keyboard that appeared with it: exit $code"
    done
    ;;
sigterm)
    start_sway
    launch
    wait_for_figure
    kill -TERM "$app_pid"
    wait_exit
    [ "$code" = 0 ] || fail "SIGTERM: exit $code"
    ;;
stopped-compositor)
    # The compositor stops answering (SIGSTOP) while the program draws, in a window and as the
    # background: whatever the program then waits for (a free buffer, the next frame), SIGTERM and
    # SIGHUP end it with 0.
    for run in "TERM" "TERM --background" "HUP"; do
        read -r signal mode <<<"$run"
        start_sway
        # shellcheck disable=SC2086 # mode is one argument or none
        launch $mode
        wait_for_figure
        kill -STOP "$compositor_pid"
        # Not an assertion: time for the program to send its last frames and run out of buffers.
        sleep 1
        kill -"$signal" "$app_pid"
        wait_exit
        kill -CONT "$compositor_pid"
        kill "$compositor_pid"
        wait "$compositor_pid" 2>/dev/null
        compositor_pid=
        # The next run's sway: its own sockets, and as_user without this one's.
        rm -f "$work/run"/wayland-* "$work/run"/sway-ipc*
        as_user=("${as_user[@]:0:${#as_user[@]}-2}")
        [ "$code" = 0 ] || fail "SIG$signal to ${mode:-the window} with the compositor stopped: exit $code"
    done
    ;;
sigterm-at-start)
    start_sway
    sigterm_stream
    # A compositor that does not answer while the program starts: SIGTERM ends the wait with 0.
    kill -STOP "$compositor_pid"
    launch
    connected() { ls -l "/proc/$app_pid/fd" 2>/dev/null | grep 'socket:' >/dev/null; }
    wait_until connected || fail "the program never connected"
    kill -TERM "$app_pid"
    wait_exit
    kill -CONT "$compositor_pid"
    [ "$code" = 0 ] || fail "SIGTERM while the compositor did not answer the start: exit $code"
    ;;
display-gone)
    # The compositor goes away: the program says so and fails, without hanging.
    start_sway
    launch
    wait_for_figure
    kill "$compositor_pid"
    wait "$compositor_pid" 2>/dev/null
    compositor_pid=
    wait_exit
    [ "$code" = 1 ] || fail "exit $code after the compositor went away"
    grep -q 'display went away' "$work/err.log" || fail "no reason given"
    ;;
connect-errors)
    # No compositor to reach, for reasons libwayland finds itself (a socket name too long for a
    # socket path, no runtime directory): one line of the program's own, with the reason in it,
    # and nothing of libwayland's.
    long=$(printf 'a%.0s' $(seq 300))
    while read -r runtime display reason; do
        [ "$runtime" = - ] && runtime=
        env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="${display/LONG/$long}" \
            "$program" >"$work/out.log" 2>"$work/err.log"
        code=$?
        [ "$code" = 1 ] || fail "WAYLAND_DISPLAY=$display XDG_RUNTIME_DIR=$runtime: exit $code"
        [ "$(wc -l <"$work/err.log")" = 1 ] && grep '^tessarine: .*could not be reached' "$work/err.log" |
            grep -F "$reason" >/dev/null ||
            fail "WAYLAND_DISPLAY=$display XDG_RUNTIME_DIR=$runtime said: $(cat "$work/err.log")"
    done <<RUNS
$work/run LONG exceeds
- wayland-1 XDG_RUNTIME_DIR
$work/run wayland-9 No such file
RUNS
    ;;
resize)
    # The output changes its mode while the figure stands still: the window follows, and the
    # figure, in the same pose, is centred on the new screen. The pointer waits on a second
    # output far away, so that nothing but the new size reaches the program.
    start_sway
    "${as_user[@]}" swaymsg create_output >/dev/null || fail "sway made no second output"
    "${as_user[@]}" swaymsg output HEADLESS-2 mode 800x600 position 2000 0 >/dev/null ||
        fail "could not set up the second output"
    start_still 2800 768 512 384
    pointer_do move 2400 300
    sleep 0.3
    shot before -o HEADLESS-1
    [ "$(differing still-b before)" = 0 ] || fail "the figure moved when the pointer left"
    read -r w h x y < <(extent before | tr 'x+' '   ')
    for size in 1280x720 800x600; do
        "${as_user[@]}" swaymsg output HEADLESS-1 mode "$size" >/dev/null || fail "swaymsg could not set $size"
        sw=${size%x*}
        sh=${size#*x}
        want="${w}x${h}+$((x + sw / 2 - 512))+$((y + sh / 2 - 384))"
        moved() {
            shot "after$size" -o HEADLESS-1
            [ "$(identify -format '%wx%h' "$work/after$size.png")" = "$size" ] &&
                [ "$(extent "after$size")" = "$want" ]
        }
        wait_until moved || fail "at $size the figure is $(extent "after$size"), not $want"
        convert "$work/before.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/pose-a.png"
        convert "$work/after$size.png" -crop "$want" +repage "$work/pose-b.png"
        [ "$(differing pose-a pose-b)" = 0 ] || fail "the pose changed at $size"
    done
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
    ;;
memory-follows-size)
    # The output goes through large and small modes: the program's resident memory follows the
    # size down, to within a few MB of a fresh start at the last size (measured in this run).
    start_sway
    # How many buffers of WxH the program has made (its protocol log says).
    buffers_of() { grep -c "create_buffer(new id wl_buffer@[0-9]*, 0, $1, $2," "$work/err.log"; }
    more_buffers_of() { [ "$(buffers_of "$1" "$2")" -gt "$3" ]; }
    WAYLAND_DEBUG=client launch
    wait_for_figure
    fresh=$(settled_rss)
    kill "$app_pid"
    wait_exit
    WAYLAND_DEBUG=client launch
    wait_for_figure
    for size in 3840x2160 2560x1440 1920x1080 3840x2160 1280x720 2560x1600 1024x768; do
        w=${size%x*} h=${size#*x}
        before=$(buffers_of "$w" "$h")
        "${as_user[@]}" swaymsg output HEADLESS-1 mode "$size" >/dev/null || fail "swaymsg could not set $size"
        wait_until more_buffers_of "$w" "$h" "$before" || fail "no buffer of $size was made"
        largest=$(rss)
    done
    rss_until -lt $((fresh + 6000)) ||
        fail "$now kB back at 1024x768 (a fresh start there: $fresh kB; $largest kB after the last change)"
    echo "resident: $fresh kB fresh at 1024x768, $now kB back at 1024x768"
    ;;
background)
    # The desktop's background: the figure below an ordinary window, turning whatever the input,
    # never keeping the output awake.
    [ -x "${TESSARINE_WL_WINDOW:-}" ] || fail "needs the wl-window helper"
    start_sway
    WAYLAND_DEBUG=client launch --background
    wait_for_figure
    why=$(centred first 1024x768) || fail "$why"
    # A red window over the middle (sway floats it at 200x200+412+284).
    "${as_user[@]}" "$TESSARINE_WL_WINDOW" ff0000 >"$work/window.out" 2>&1 &
    window_pid=$!
    wait_until grep -q shown "$work/window.out" || fail "the window did not show"
    covered() {
        shot covered
        convert "$work/covered.png" -crop 200x200+412+284 +repage "$work/inside.png"
        # Pixels that are not the window's red: none.
        [ "$(convert "$work/inside.png" -fill white +opaque '#ff0000' -fill black -opaque '#ff0000' \
            -format '%[fx:int(mean*w*h+0.5)]' info:)" = 0 ]
    }
    wait_until covered || fail "the window is not above the background"
    # The figure is larger than the window: it shows around it.
    convert "$work/covered.png" -fill black -draw 'rectangle 412,284 611,483' "$work/outside.png"
    [ "$(count_grey outside)" -gt 500 ] || fail "no figure beside the window"
    key -k Escape
    expect_moving
    grep -q 'create_inhibitor' "$work/err.log" && fail "the background keeps the output awake"
    kill -TERM "$app_pid"
    wait_exit
    [ "$code" = 0 ] || fail "SIGTERM: exit $code"
    ;;
background-socket)
    # A lock screen that shows a background program (swaylock-plugin) starts it with a connection
    # of its own in WAYLAND_SOCKET, and no WAYLAND_DISPLAY: the background takes it, and shows on
    # every output at the output's full size.
    start_sway
    second_output 800x600 1 1024
    handover='import os, socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ["WAYLAND_DISPLAY"]))
fd = s.detach()
os.set_inheritable(fd, True)
env = dict(os.environ)
del env["WAYLAND_DISPLAY"]
env["WAYLAND_SOCKET"] = str(fd)
os.execve(sys.argv[1], sys.argv[1:], env)'
    started=$(date +%s%N)
    "${as_user[@]}" python3 -c "$handover" "$program" --background >"$work/out.log" 2>"$work/err.log" 7>&- &
    app_pid=$!
    wait_for_saver HEADLESS-1:1024x768 HEADLESS-2:800x600
    echo "both outputs showed the figure $((($(date +%s%N) - started) / 1000000)) ms after the start"
    kill -TERM "$app_pid"
    wait_exit
    [ "$code" = 0 ] || fail "SIGTERM: exit $code"
    ;;
background-outputs)
    # Two outputs of different sizes: a figure in the middle of each.
    start_sway
    "${as_user[@]}" swaymsg create_output >/dev/null || fail "sway made no second output"
    "${as_user[@]}" swaymsg output HEADLESS-2 mode 800x600 position 1024 0 >/dev/null ||
        fail "could not set up the second output"
    launch --background
    wait_for_figure -o HEADLESS-1
    wait_for_figure -o HEADLESS-2
    for output in HEADLESS-1:1024x768 HEADLESS-2:800x600; do
        shot "$output" -o "${output%:*}"
        why=$(centred "$output" "${output#*:}") || fail "on ${output%:*}: $why"
    done
    ;;
host-choice)
    # With both a Wayland compositor and an X server: the native Wayland host by default, X11
    # with --x11 or TESSARINE_HOST=x11; --background on X11 alone is refused on one line.
    command -v Xvfb >/dev/null && command -v xdotool >/dev/null || fail "needs Xvfb and xdotool"
    start_sway
    # -noreset: a server that resets whenever its last client (here each poll's xdotool) leaves
    # refuses the connections that arrive during the reset, the program's among them.
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -ac -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    wait_until test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    x_display=":$(head -n1 "$work/display")"
    as_user+=(DISPLAY="$x_display")
    on_sway() { "${as_user[@]}" swaymsg -t get_tree | grep '"app_id": "tessarine"' >/dev/null; }
    on_x11() { DISPLAY=$x_display xdotool search --name '^Tessarine$' >/dev/null 2>&1; }
    for way in default --x11 TESSARINE_HOST=x11; do
        case $way in
        default) launch ;;
        --x11) launch --x11 ;;
        *) "${as_user[@]}" "$way" "$program" >"$work/out.log" 2>"$work/err.log" 7>&- & app_pid=$! ;;
        esac
        if [ "$way" = default ]; then
            wait_until on_sway || fail "$way: no window on the Wayland compositor"
            on_x11 && fail "$way: a window on the X server"
        else
            wait_until on_x11 || fail "$way: no window on the X server"
            on_sway && fail "$way: a window on the Wayland compositor"
        fi
        kill -TERM "$app_pid"
        wait_exit
        [ "$code" = 0 ] || fail "$way: SIGTERM: exit $code"
    done
    "${as_user[@]}" "$program" --x11 --background >"$work/out.log" 2>"$work/err.log"
    code=$?
    [ "$code" = 2 ] && [ "$(wc -l <"$work/err.log")" = 1 ] || fail "--background on X11: exit $code"
    ;;
saver)
    # The screen saver over two outputs of different sizes and scales (1024x768 at 1, 1200x900 at
    # 1.5, 800x600 in the layout), above a window: a figure centred on each in the output's own
    # pixels, nothing of the window showing; moves of 4 pixels steer, a larger one ends it with 0.
    [ -x "${TESSARINE_WL_WINDOW:-}" ] || fail "needs the wl-window helper"
    start_sway
    second_output 1200x900 1.5 1024
    "${as_user[@]}" "$TESSARINE_WL_WINDOW" ff0000 >"$work/window.out" 2>&1 &
    window_pid=$!
    wait_until grep -q shown "$work/window.out" || fail "the window did not show"
    start_pointer 1824 768
    pointer_do move 300 300
    WAYLAND_DEBUG=client launch --saver
    wait_for_saver HEADLESS-1:1024x768 HEADLESS-2:1200x900
    shot all
    [ "$(convert "$work/all.png" -fill black +opaque '#ff0000' -fill white -opaque '#ff0000' \
        -format '%[fx:int(mean*w*h+0.5)]' info:)" = 0 ] || fail "the window beneath shows through"
    grep -q 'get_layer_surface(.*, 3, "tessarine")' "$work/err.log" || fail "not on the overlay layer"
    grep -q 'set_keyboard_interactivity(1)' "$work/err.log" || fail "the keyboard is not taken"
    grep -q 'create_inhibitor' "$work/err.log" && fail "the screen saver keeps the outputs awake"
    grep -q 'set_cursor(.*, nil, 0, 0)' "$work/err.log" || fail "the pointer is not hidden"
    pointer_do move 304 296
    pointer_do move 300 300
    # Moves reach the program before a picture that follows them: one more screenshot.
    shot after-small -o HEADLESS-1
    alive || fail "a move within 4 pixels ended it"
    pointer_do move 340 300
    wait_exit
    [ "$code" = 0 ] || fail "a large move: exit $code"
    ;;
saver-primary-only)
    # With --primary-only, the figure on the first output only; the other is black.
    start_sway
    second_output 1200x900 1.5 1024
    launch --saver --primary-only
    wait_for_saver HEADLESS-1:1024x768
    black() {
        shot second -o HEADLESS-2
        [ "$(identify -format '%wx%h' "$work/second.png")" = 1200x900 ] &&
            [ "$(convert "$work/second.png" -format '%[fx:maxima]' info:)" = 0 ]
    }
    wait_until black || fail "HEADLESS-2 is not all black"
    key a
    wait_exit
    [ "$code" = 0 ] || fail "a key: exit $code"
    ;;
saver-keys)
    # A key ends the screen saver with 0, a button too; an output added while it runs is covered
    # (the pointer that stands still on the first does not end it); SIGHUP and SIGTERM end it
    # with 0. (SIGINT cannot be sent here: a program started in the background by a script has
    # it ignored, and keeps it so.)
    start_sway
    for way in key button output SIGHUP SIGTERM; do
        launch --saver
        wait_for_saver HEADLESS-1:1024x768
        case $way in
        key) key a ;;
        button)
            start_pointer 1024 768
            pointer_do click
            ;;
        output)
            second_output 640x480 1 1024
            wait_for_saver HEADLESS-2:640x480
            kill -TERM "$app_pid"
            ;;
        *) kill -"$way" "$app_pid" ;;
        esac
        wait_exit
        [ "$code" = 0 ] || fail "$way: exit $code"
    done
    ;;
saver-idle)
    # Started by swayidle after a second of idleness, the screen saver runs, and swayidle's second
    # timeout (the power-down, three seconds in) still comes while it runs: the compositor's idle
    # state goes on, neither reset nor inhibited by it. (The headless backend cannot power its
    # output down, so the power-down also leaves a mark.) A key ends it, and swayidle resumes.
    command -v swayidle >/dev/null || fail "needs swayidle (scripts/bootstrap.sh test)"
    start_sway
    # What the saver writes goes where its user may write.
    printf '#!/bin/sh\necho $$ >"%s"\nexec "%s" --saver 2>"%s"\n' "$work/home/saver.pid" "$program" \
        "$work/home/err.log" >"$work/saver.sh"
    chmod 755 "$work/saver.sh"
    ln -s "$work/home/err.log" "$work/err.log"
    "${as_user[@]}" swayidle -d timeout 1 "$work/saver.sh" \
        timeout 3 "touch '$work/home/powered-down'; swaymsg 'output * dpms off'" \
        resume "touch '$work/home/resumed'; swaymsg 'output * dpms on'" \
        >"$work/swayidle.log" 2>&1 &
    window_pid=$!
    wait_until test -s "$work/home/saver.pid" ||
        fail "swayidle did not start the saver: $(tail -3 "$work/swayidle.log")"
    app_pid=$(cat "$work/home/saver.pid")
    wait_for_saver HEADLESS-1:1024x768
    wait_until test -e "$work/home/powered-down" ||
        fail "no power-down while the saver ran: $(tail -5 "$work/swayidle.log")"
    alive || fail "the saver ended: $(cat "$work/err.log")"
    [ -e "$work/home/resumed" ] && fail "swayidle resumed before any input"
    key a
    saver_gone() { ! alive; }
    wait_until saver_gone || fail "a key did not end the saver"
    app_pid=
    wait_until test -e "$work/home/resumed" || fail "swayidle did not resume on the key"
    ;;
no-layer-shell)
    # weston has no layer shell (as GNOME has none): --background and --saver say so on one line
    # and exit with 2; the full-screen program runs there, and SIGTERM ends it with 0.
    command -v weston >/dev/null || fail "needs weston (scripts/bootstrap.sh test)"
    "${as_user[@]}" weston --backend=headless-backend.so --socket=wayland-test --width=1024 \
        --height=768 --idle-time=0 >"$work/weston.log" 2>&1 &
    compositor_pid=$!
    wait_until test -S "$work/run/wayland-test" || fail "weston did not start: $(tail -3 "$work/weston.log")"
    as_user+=(WAYLAND_DISPLAY=wayland-test)
    "${as_user[@]}" "$program" --background >"$work/out.log" 2>"$work/err.log"
    code=$?
    [ "$code" = 2 ] || fail "--background without a layer shell: exit $code"
    [ "$(wc -l <"$work/err.log")" = 1 ] && grep -q '^tessarine: .*layer shell' "$work/err.log" ||
        fail "--background without a layer shell said: $(cat "$work/err.log")"
    "${as_user[@]}" "$program" --saver >"$work/out.log" 2>"$work/err.log"
    code=$?
    [ "$code" = 2 ] || fail "--saver without a layer shell: exit $code"
    [ "$(wc -l <"$work/err.log")" = 1 ] && grep -q '^tessarine: --saver .*layer shell' "$work/err.log" ||
        fail "--saver without a layer shell said: $(cat "$work/err.log")"
    launch
    sleep 1
    kill -0 "$app_pid" 2>/dev/null || fail "the full-screen program ended on weston"
    kill -TERM "$app_pid"
    wait_exit
    [ "$code" = 0 ] || fail "SIGTERM: exit $code"
    ;;
*)
    fail "unknown case"
    ;;
esac
echo "ok [wayland.$case_name]"

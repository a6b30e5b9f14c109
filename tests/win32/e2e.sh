#!/usr/bin/env bash
# End-to-end checks of tessarine.exe and the screen saver tessarine.scr under wine, in the wine
# tests' own Xvfb server (1024x768, made by prefix.sh), driven with xdotool and the Windows-side
# helpers poke.exe and preview-host.exe, judged from screenshots and exit codes. Each case starts
# the program afresh; the cases run one at a time.
#   e2e.sh CASE TESSARINE-EXE POKE-EXE LINUX-REPLAY
#   e2e.sh saver-CASE TESSARINE-SCR POKE-EXE LINUX-REPLAY PREVIEW-HOST-EXE
# Every wait polls with a deadline; nothing assumes a frame rate.
set -uo pipefail

case_name=$1
program=$2
poke=$3
replay=$4
preview_host=${5:-}
. "$(dirname "$0")/wine-env.sh"
. "$(dirname "$0")/../support/waits.sh"
. "$(dirname "$0")/../support/screen.sh"
use_prefix
[ -f "$program" ] || { echo "FAIL [$case_name]: $program is missing: run make windows" >&2; exit 1; }
work=$(mktemp -d)
app_pid=
host_pid=
own_prefix=
button_held=
xvfb_pid=
xephyr_pid=
desktop_pid=
# Only the tests' own server: never a display the caller happens to have.
unset DISPLAY

window_id() { xdotool search --name '^Tessarine$' 2>/dev/null | head -n1; }

# Waits until no window of the program is left on the display.
no_window() { [ -z "$(window_id)" ]; }
wait_window_gone() { wait_for "$WAIT_SECONDS" no_window; }

cleanup() {
    [ -n "$button_held" ] && xdotool mouseup 1 2>/dev/null
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
    if [ -n "$host_pid" ]; then
        # The end of its input ends the host, and with it what it started, in a moment.
        exec 7>&-
        host_ended() { ! kill -0 "$host_pid" 2>/dev/null; }
        wait_for 10 host_ended
        kill -9 "$host_pid" 2>/dev/null
    fi
    [ -n "$own_prefix" ] && { "$wineserver" -k 2>/dev/null; "$wineserver" -w 2>/dev/null; }
    [ -n "$desktop_pid" ] && kill "$desktop_pid" 2>/dev/null
    [ -n "$xephyr_pid" ] && { kill "$xephyr_pid" 2>/dev/null; unset DISPLAY; }
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    [ -n "${DISPLAY:-}" ] && wait_window_gone
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL [$case_name]: $*" >&2; exit 1; }

# The shared display, the pointer on its centre and no program of an earlier case left on it.
start_x() {
    use_display
    wait_window_gone || fail "a window of an earlier case is still there"
    xdotool mousemove 512 384
}

# The program, with the arguments given.
start_app() {
    "$wine64" "$program" "$@" >"$work/out.log" 2>"$work/err.log" &
    app_pid=$!
    # Wine runs already: the window comes within a second or two, more on a busy machine.
    local end=$(($(now_ms) + 2 * WAIT_SECONDS * 1000))
    while [ -z "$(window_id)" ]; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended at start: $(cat "$work/err.log")"
        [ "$(now_ms)" -ge "$end" ] && fail "no window titled Tessarine appeared in $((2 * WAIT_SECONDS)) s"
        sleep 0.05
    done
}

# Its console output ends lines with CR LF.
poke() { "$wine64" "$poke" "$@" | tr -d '\r'; }

area() { read -r w h _ < <(extent "$1" | tr 'x+' '  '); echo $((w * h)); }

# The program learns where the pointer is when its window appears under it: with the pointer
# on the centre the spin stops at once, and the figure stands still in its first pose.
pointer_centred() {
    [ "$(xdotool getmouselocation | cut -d' ' -f1-2)" = "x:512 y:384" ] ||
        fail "the pointer is not on the centre: $(xdotool getmouselocation)"
}

# Waits until two screenshots a moment apart are identical.
still() {
    shot s1
    sleep 0.15
    shot s2
    [ "$(differing s1 s2)" = 0 ]
}
wait_still() { wait_for "$WAIT_SECONDS" still || fail "the figure did not come to rest in $WAIT_SECONDS s"; }

same_pixels() {
    convert "$work/$1.png" -depth 8 "rgb:$work/$1.rgb" &&
        convert "$work/$2.png" -depth 8 "rgb:$work/$2.rgb" &&
        cmp -s "$work/$1.rgb" "$work/$2.rgb"
}
# Takes screenshot NAME and whether it is exactly the picture EXPECTED: for wait_for, as the
# program shows a change on its next tick, which a busy machine may delay.
shows() { shot "$1" && same_pixels "$1" "$2"; }

# Writes the headless frames of the start-up spin with the pointer moving to the centre after
# FIRST, FIRST+1, ... LAST ticks, as $work/hN.png. The pose stops where it stands, so these are
# the frames after N ticks, and for N = 0 the figure as built.
headless_frames() {
    local first=$1 last=$2 n
    {
        echo "screen 1024 768"
        if [ "$first" = 0 ]; then
            printf 'move 512 384\ntick\npng %s\n' "$work/h0.png"
        else
            echo "tick $first"
            echo "png $work/h$first.png"
        fi
        for n in $(seq $((first + 1)) "$last"); do
            echo "tick"
            echo "png $work/h$n.png"
        done
    } | "$replay" || fail "replay failed"
}

# The program with the pointer on the centre, its figure standing still in the screenshot $1,
# and matched set for it (see match_headless).
start_still_matched() {
    [ -x "$replay" ] || fail "needs tessarine-replay"
    start_x
    pointer_centred
    start_app
    wait_for_figure
    wait_still
    shot "$1"
    match_headless "$1"
}

# Sets matched to the number of start-up ticks after which the headless backend draws exactly
# the screenshot $1, trying the first 1000 ticks, the likeliest first.
match_headless() {
    convert "$work/$1.png" -depth 8 "rgb:$work/real.rgb"
    matched=
    local range n
    for range in "1 9" "10 99" "100 399" "400 999"; do
        set -- $range
        [ "$1" = 1 ] && headless_frames 0 0
        headless_frames "$1" "$2"
        for n in $( [ "$1" = 1 ] && echo 0) $(seq "$1" "$2"); do
            convert "$work/h$n.png" -depth 8 "rgb:$work/h.rgb"
            if cmp -s "$work/real.rgb" "$work/h.rgb"; then
                matched=$n
                break 2
            fi
        done
        rm -f "$work"/h*.png
    done
    rm -f "$work"/h*.png
    [ -n "$matched" ] || fail "the window matches no headless frame of the first 1000 ticks"
}


expect_exit() {
    wait_exit
    [ "$code" = "$1" ] || fail "$2: exit $code, expected $1 ($(cat "$work/err.log"))"
}

expect_running() {
    sleep 0.5
    kill -0 "$app_pid" 2>/dev/null || fail "$1 ended the program"
}

# The screen saver's window covers the screen and shows the figure.
saver_covers_screen() {
    start_app "$@"
    geometry=$(xdotool getwindowgeometry "$(window_id)")
    echo "$geometry" | grep 'Position: 0,0' >/dev/null && echo "$geometry" | grep 'Geometry: 1024x768' >/dev/null ||
        fail "$* does not cover the screen: $geometry"
    wait_for_figure
}

# A message box captioned Tessarine appears with the program's message on standard error (or
# none when $2 is empty); Return closes it and the program exits with $1.
expect_box() {
    local expected_code=$1 says=$2
    shift 2
    start_app "$@"
    if [ -n "$says" ]; then
        grep -qF "tessarine: $says" "$work/err.log" || fail "$*: no '$says' in: $(cat "$work/err.log")"
    else
        [ ! -s "$work/err.log" ] || fail "$*: said $(cat "$work/err.log")"
    fi
    # The window is there before it is drawn; Return goes to the box once it shows.
    box_drawn() { shot box && [ "$(count_grey box)" -gt 1000 ]; }
    wait_for "$WAIT_SECONDS" box_drawn || fail "$*: no box on the screen in $WAIT_SECONDS s"
    xdotool key Return
    expect_exit "$expected_code" "$* after its box"
}

# Waits for preview-host.exe's first line.
wait_for_host_output() { wait_for "$WAIT_SECONDS" test -s "$work/host.out"; }

# Tells the preview host to close its preview, which must end with 0, and waits for the virtual
# desktop to go with its last program (the next case needs the screen clear).
close_preview_desktop() {
    echo >&7
    wait_for "$WAIT_SECONDS" grep -q '^exit' "$work/host.out"
    [ "$(grep '^exit' "$work/host.out" | tr -d '\r')" = "exit 0" ] ||
        fail "the preview did not end with 0 when closed: $(cat "$work/host.out")"
    no_desktop() { [ -z "$(xdotool search --name 'Wine desktop' 2>/dev/null)" ]; }
    wait_for "$WAIT_SECONDS" no_desktop || fail "the virtual desktop stayed for $WAIT_SECONDS s"
}

# Starts preview-host.exe, with the program as its preview, on a wine virtual desktop NAME of
# WxH, and checks the desktop's size from the host's first line. Sets host_pid; what is written
# to fd 7 reaches the host.
start_preview_desktop() {
    mkfifo "$work/host.in"
    "$wine64" explorer /desktop="$1,$2" "$preview_host" desktop \
        "Z:${program//\//\\}" <"$work/host.in" >"$work/host.out" 2>&1 &
    host_pid=$!
    exec 7>"$work/host.in"
    wait_for_host_output
    read -r _ left top right bottom < <(head -n1 "$work/host.out" | tr -d '\r')
    [ "$left $top $right $bottom" = "0 0 ${2/x/ }" ] || fail "the desktop is $(cat "$work/host.out")"
}

# preview-host.exe, its standard input on descriptor 7; sets host_hwnd and host_rect.
start_preview_host() {
    [ -f "$preview_host" ] || fail "needs preview-host.exe"
    mkfifo "$work/host.in"
    "$wine64" "$preview_host" <"$work/host.in" >"$work/host.out" 2>&1 &
    host_pid=$!
    exec 7>"$work/host.in"
    wait_for_host_output
    read -r host_hwnd host_rect < <(head -n1 "$work/host.out" | tr -d '\r')
    [ -n "$host_rect" ] || fail "preview-host.exe made no window: $(cat "$work/host.out")"
}

# The host's child windows, one line each: "child PID LEFT TOP RIGHT BOTTOM FLAGS CAPTION".
host_children() {
    local before
    before=$(grep -c '^end' "$work/host.out")
    echo children >&7
    answered() { [ "$(grep -c '^end' "$work/host.out")" -gt "$before" ]; }
    wait_for "$WAIT_SECONDS" answered || fail "preview-host.exe did not answer in $WAIT_SECONDS s"
    tr -d '\r' <"$work/host.out" | awk -v n="$before" '/^end/ { ends++; next } ends == n && /^child / { print }'
}

# A copy of the shared prefix for this case alone, with a wine server of its own: a virtual
# desktop, or a desktop process serving another X server, stays with the prefix.
own_copy_of_prefix() {
    cp -a "$WINEPREFIX" "$work/prefix" || fail "cannot copy the wine prefix"
    own_prefix=1
    export WINEPREFIX=$work/prefix
}

# Starts wine's desktop process for this case's own prefix on $DISPLAY and keeps it up, held by
# poke.exe desktop as prefix.sh does for the shared prefix; $1 names the display in the failure.
hold_desktop() {
    local holder=
    rm -f "$work/desktop.out"
    desktop_ready() {
        grep '^ready' "$work/desktop.out" >/dev/null 2>&1 && return 0
        if [ -z "$holder" ] || ! kill -0 "$holder" 2>/dev/null; then
            "$wine64" "$poke" desktop </dev/null >"$work/desktop.out" 2>>"$work/desktop.log" &
            holder=$!
        fi
        return 1
    }
    wait_for $((3 * WAIT_SECONDS)) desktop_ready ||
        fail "wine's desktop process did not come up on $1: $(cat "$work/desktop.log")"
}

# The desktop's colour where the tests paint it: neither black, white nor grey, which the
# figure is made of.
desktop_colour='#2050d0'
count_colour() {
    convert "$work/$1.png" -fill black +opaque "$2" -fill white -opaque "$2" \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
count_not_colour() {
    convert "$work/$1.png" -fill black -opaque "$2" -fill white +opaque black \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
count_not_black() { convert "$work/$1.png" -fill white +opaque black -format '%[fx:int(mean*w*h+0.5)]' info:; }
# Cuts the area WxH+X+Y out of the screenshot $1 as the screenshot $2.
crop() { convert "$work/$1.png" -crop "$3" +repage "$work/$2.png"; }

# Two monitors side by side, as wine sees Xinerama's heads when the server has no RandR: Xephyr
# with a 1280x1024 and a 1920x1080 screen, nested in an Xvfb of its own, the desktop painted in
# desktop_colour (by a window of ImageMagick's display beneath everything: Xephyr's root window
# shows no background under Xinerama), on a copy of the prefix whose desktop process serves Xephyr (held up by
# poke.exe desktop, as prefix.sh does for the shared server).
monitor1=1280x1024+0+0
monitor2=1920x1080+1280+0
start_two_monitors() {
    own_copy_of_prefix
    # Neither server resets when its last client leaves (it would refuse connections meanwhile).
    Xvfb -displayfd 3 -screen 0 3300x1200x24 -nolisten tcp -noreset 3>"$work/outer" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    wait_for "$WAIT_SECONDS" test -s "$work/outer" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    DISPLAY=":$(head -n1 "$work/outer")" Xephyr -displayfd 3 +xinerama -extension RANDR \
        -screen 1280x1024 -screen 1920x1080 -nolisten tcp -noreset 3>"$work/nested" 2>"$work/xephyr.log" &
    xephyr_pid=$!
    wait_for "$WAIT_SECONDS" test -s "$work/nested" || fail "Xephyr did not start: $(cat "$work/xephyr.log")"
    export DISPLAY=":$(head -n1 "$work/nested")"
    convert -size 3200x1080 "xc:$desktop_colour" "$work/desktop.png" || fail "cannot make the desktop"
    display -borderwidth 0 -geometry +0+0 -title desktop "$work/desktop.png" >/dev/null 2>&1 &
    desktop_pid=$!
    painted() {
        shot screen
        [ "$(count_not_colour screen "$desktop_colour")" = 0 ]
    }
    wait_for "$WAIT_SECONDS" painted || fail "the desktop was not painted in $WAIT_SECONDS s"
    hold_desktop Xephyr
    local monitors
    monitors=$(poke monitors) || fail "poke.exe monitors failed"
    [ "$monitors" = "$(printf '0 0 1280 1024 primary\n1280 0 3200 1080')" ] ||
        fail "wine does not see the two monitors: $monitors"
}

# The saver's windows, one line each: "WxH+X+Y".
saver_windows() {
    local id
    for id in $(xdotool search --name '^Tessarine$' 2>/dev/null); do
        xdotool getwindowgeometry "$id" 2>/dev/null | tr -s ' :,x' ' ' |
            awk '/Position/ { x = $2; y = $3 } /Geometry/ { print $2 "x" $3 "+" x "+" y }'
    done | sort
}

# Starts /s with the pointer at $1 $2 and waits until it shows: the windows $3 (sorted, one a
# line), a figure centred on each monitor listed in $4 and nothing but black on those in $5;
# no pixel of the desktop on either monitor.
start_saver_on_two_monitors() {
    local x=$1 y=$2 windows=$3 figures=$4 blacks=$5
    xdotool mousemove "$x" "$y"
    start_app ${saver_arguments:-/s}
    have_windows() { [ "$(saver_windows)" = "$windows" ]; }
    wait_for "$WAIT_SECONDS" have_windows || fail "the saver's windows are $(saver_windows | tr '\n' ' ')$(cat "$work/err.log")"
    local m
    shown() {
        shot screen
        for m in $figures; do
            crop screen m "$m"
            [ "$(count_grey m)" -gt 1000 ] || return 1
        done
        for m in $blacks; do
            crop screen m "$m"
            [ "$(count_not_black m)" = 0 ] || return 1
        done
        for m in $monitor1 $monitor2; do
            crop screen m "$m"
            [ "$(count_colour m "$desktop_colour")" = 0 ] || return 1
        done
    }
    wait_for "$WAIT_SECONDS" shown ||
        fail "not a figure on $figures and black on $blacks: $(count_colour screen "$desktop_colour") desktop pixels; $(cat "$work/err.log")"
    for m in $figures; do
        crop screen m "$m"
        local mw mh w h fx fy
        read -r mw mh _ < <(echo "$m" | tr 'x+' '  ')
        read -r w h fx fy < <(extent m | tr 'x+' '  ')
        # A pose's outline is off its centre by up to 15 pixels at 1024x768, more on a larger
        # screen, where the figure is larger.
        [ $((fx + w / 2 - mw / 2)) -le 40 ] && [ $((fx + w / 2 - mw / 2)) -ge -40 ] &&
            [ $((fy + h / 2 - mh / 2)) -le 40 ] && [ $((fy + h / 2 - mh / 2)) -ge -40 ] ||
            fail "the figure on $m is not centred on it: $(extent m)"
    done
}

# Moves the pointer to $1 $2 and expects every window of the saver gone and the saver ended
# with 0; says how long that took.
expect_all_ended_by_move() {
    local start
    start=$(now_ms)
    xdotool mousemove "$1" "$2"
    wait_window_gone || fail "a window of the saver stayed after the pointer moved to $1,$2: $(saver_windows)"
    local gone=$(($(now_ms) - start))
    expect_exit 0 "a move to $1,$2"
    echo "moved to $1,$2: every window gone after $gone ms"
    expect_desktop_back
}

# Nothing of the saver is left on the monitors: the black windows went with it.
expect_desktop_back() {
    local m
    desktop_back() {
        shot after
        for m in $monitor1 $monitor2; do
            crop after m "$m"
            [ "$(count_not_colour m "$desktop_colour")" = 0 ] || return 1
        done
    }
    wait_for "$WAIT_SECONDS" desktop_back || fail "the saver left something on the monitors"
}

# For each screenshot named after the first two arguments (SPEED, and the screen as WxH): the
# number of ticks after which tessarine-replay --speed SPEED draws exactly that picture, as
# tick_NAME, trying the first 3000 ticks in growing ranges. Pictures are compared by ImageMagick's
# signature of their pixels.
match_speed_frames() {
    local speed=$1 size=$2 name range n left sig
    shift 2
    local names=("$@")
    for name in "${names[@]}"; do
        printf -v "tick_$name" '%s' ""
    done
    for range in "0 199" "200 799" "800 2999"; do
        set -- $range
        {
            echo "screen ${size/x/ }"
            [ "$1" -gt 0 ] && echo "tick $1"
            echo "png $work/r$1.png"
            for n in $(seq $(($1 + 1)) "$2"); do
                printf 'tick\npng %s\n' "$work/r$n.png"
            done
        } | "$replay" --speed "$speed" || fail "replay failed"
        (cd "$work" && identify -format '%t %#\n' $(seq -f 'r%g.png' "$1" "$2")) >"$work/frames" ||
            fail "cannot read the replay's frames"
        rm -f "$work"/r*.png
        left=0
        for name in "${names[@]}"; do
            local var="tick_$name"
            [ -n "${!var}" ] && continue
            sig=$(identify -format '%#' "$work/$name.png")
            n=$(awk -v s="$sig" '$2 == s { print substr($1, 2); exit }' "$work/frames")
            if [ -n "$n" ]; then printf -v "$var" '%s' "$n"; else left=1; fi
        done
        [ "$left" = 0 ] && return 0
    done
    fail "a picture matches no frame of the first 3000 ticks at speed $speed"
}

case "$case_name" in
saver-preview-speed)
    # The preview turns at the stored speed: what it shows, pixel for pixel, are frames of
    # tessarine-replay --speed with that speed. At 7 the figure turns 1.26 degrees a tick, and
    # only after a multiple of 100 ticks does a pose lie on the 18-degree steps of the full speed.
    # As in saver-preview-picture, the preview's window is the desktop window of a virtual
    # desktop of wine's, here 360x360: the preview's smallest screen, shown without scaling.
    [ -x "$replay" ] || fail "needs tessarine-replay"
    [ -f "$preview_host" ] || fail "needs preview-host.exe"
    start_x
    own_copy_of_prefix
    speed=7
    "$wine64" reg add 'HKCU\Software\Tessarine\Screen Saver' /v Speed /t REG_DWORD /d "$speed" /f \
        >/dev/null 2>&1 || fail "cannot store the speed"
    start_preview_desktop tessarine-speed 360x360
    preview_drawn() { shot screen && crop screen first 360x360+0+0 && [ "$(count_grey first)" -gt 1000 ]; }
    wait_for "$WAIT_SECONDS" preview_drawn || fail "no figure in the preview"
    shot screen
    crop screen a 360x360+0+0
    sleep 0.3
    shot screen
    crop screen b 360x360+0+0
    match_speed_frames "$speed" 360x360 a b
    echo "the preview showed the frames after $tick_a and $tick_b ticks at speed $speed"
    [ "$tick_a" -lt "$tick_b" ] || fail "the figure did not turn on: ticks $tick_a, then $tick_b"
    [ $((tick_a % 100)) != 0 ] || [ $((tick_b % 100)) != 0 ] ||
        fail "both pictures are poses of the full speed too: ticks $tick_a and $tick_b"
    close_preview_desktop
    ;;
saver-two-monitors)
    # Each monitor shows a figure of its own, centred on it, in a window of the monitor's size;
    # a pointer move on either monitor ends both.
    start_two_monitors
    both=$(printf '1280x1024+0+0\n1920x1080+1280+0')
    start_saver_on_two_monitors 640 512 "$both" "$monitor1 $monitor2" ""
    expect_all_ended_by_move 2240 540
    start_saver_on_two_monitors 2240 540 "$both" "$monitor1 $monitor2" ""
    xdotool mousemove 2242 542
    expect_running "a move of 2 pixels on the second monitor"
    expect_all_ended_by_move 2270 540
    start_saver_on_two_monitors 2240 540 "$both" "$monitor1 $monitor2" ""
    expect_all_ended_by_move 600 500
    start_saver_on_two_monitors 640 512 "$both" "$monitor1 $monitor2" ""
    start=$(now_ms)
    xdotool key a
    wait_window_gone || fail "a window of the saver stayed after a key: $(saver_windows)"
    echo "a key: every window gone after $(($(now_ms) - start)) ms"
    expect_exit 0 "a key"
    expect_desktop_back
    # The first process killed: the one on the second monitor sees it gone and ends too.
    start_saver_on_two_monitors 640 512 "$both" "$monitor1 $monitor2" ""
    kill -9 "$app_pid"
    wait "$app_pid" 2>/dev/null
    app_pid=
    wait_window_gone || fail "the second monitor's window stayed after the first process was killed: $(saver_windows)"
    expect_desktop_back
    ;;
exe-saver-two-monitors)
    # tessarine.exe --saver is the screen saver's /s: a figure on each monitor (the second from
    # a process tessarine.exe starts with the screen saver's command line), a move ends both.
    saver_arguments=--saver
    start_two_monitors
    both=$(printf '1280x1024+0+0\n1920x1080+1280+0')
    start_saver_on_two_monitors 640 512 "$both" "$monitor1 $monitor2" ""
    expect_all_ended_by_move 2240 540
    ;;
saver-two-monitors-primary-only)
    # With "primary monitor only" the second monitor is black, and input there ends the saver.
    start_two_monitors
    "$wine64" reg add 'HKCU\Software\Tessarine\Screen Saver' /v PrimaryOnly /t REG_DWORD /d 1 /f \
        >/dev/null 2>&1 || fail "cannot store the setting"
    start_saver_on_two_monitors 640 512 1280x1024+0+0 "$monitor1" "$monitor2"
    expect_all_ended_by_move 2240 540
    start_saver_on_two_monitors 2240 540 1280x1024+0+0 "$monitor1" "$monitor2"
    xdotool mousemove 2242 542
    expect_running "a move of 2 pixels on the black monitor"
    expect_all_ended_by_move 2270 540
    ;;
saver-key)
    start_x
    pointer_centred
    saver_covers_screen /s
    xdotool key a
    expect_exit 0 "a key"
    ;;
saver-other-buttons)
    # A side button (X button 8, "back") ends it, and so does the wheel, each in its own run.
    start_x
    pointer_centred
    saver_covers_screen /s
    xdotool click 8
    expect_exit 0 "a side button"
    saver_covers_screen /s
    xdotool click 5
    expect_exit 0 "the wheel"
    ;;
saver-move)
    # The pointer's first position is the reference: a move of 4 pixels or less along each
    # axis leaves the saver running, a longer one ends it.
    start_x
    pointer_centred
    saver_covers_screen -S
    # Two small moves: whether or not the window's appearing reported the first position,
    # the second is measured from a reference within 4 pixels of it.
    xdotool mousemove 514 386
    xdotool mousemove 515 388
    expect_running "moves of at most 4 pixels"
    xdotool mousemove 530 384
    expect_exit 0 "a move of 18 pixels"
    ;;
saver-preview|saver-preview-host-killed)
    # The preview is a child window covering the host's client area, and nothing else: no
    # window of its own, nothing drawn outside the host. It ends with 0 when the host's window
    # goes: destroyed by the host, which sends the child WM_DESTROY, or with the host's process
    # killed, which only the check of the parent at each turn notices.
    start_x
    start_preview_host
    shot before
    "$wine64" "$program" /p "$host_hwnd" >"$work/out.log" 2>"$work/err.log" &
    app_pid=$!
    # The child is made like any window: created, then shown, so it may first be seen hidden.
    children=
    preview_child() {
        children=$(host_children)
        echo "$children" | awk '$7 == "cv" { shown = 1 } END { exit !shown }' && return 0
        kill -0 "$app_pid" 2>/dev/null || fail "the saver ended: $(cat "$work/err.log")"
        return 1
    }
    wait_for "$WAIT_SECONDS" preview_child ||
        fail "no visible preview child window in $WAIT_SECONDS s; the host's children: ${children:-none}"
    read -r _ pid left top right bottom flags caption <<<"$children"
    [ "$(echo "$children" | wc -l)" = 1 ] || fail "more than one child: $children"
    [ "$left $top $right $bottom" = "$host_rect" ] ||
        fail "the preview covers $left $top $right $bottom, not the host's $host_rect"
    [ "$flags" = cv ] && [ "$caption" = Tessarine ] || fail "not a visible child: $children"
    expect_running "the preview"
    [ -z "$(window_id)" ] || fail "the preview made a window of its own"
    shot after
    [ "$(differing before after)" = 0 ] || fail "the screen changed outside the host's window"
    if [ "$case_name" = saver-preview ]; then
        echo destroy >&7
        expect_exit 0 "the host's window destroyed"
        grep -q destroyed "$work/host.out" || fail "the host did not destroy its window"
    else
        kill -9 "$host_pid"
        host_pid=
        expect_exit 0 "the host killed"
    fi
    ;;
saver-preview-picture)
    # What the preview shows. Wine does not show what one process draws in a child of another
    # process's window, so here the preview's window is the desktop window of a 200x150 virtual
    # desktop of wine's: the same child window, screen and scaling, in a window wine shows.
    # The whole figure is inside it, touching none of its edges, and nothing is outside it.
    # On a copy of the prefix: a virtual desktop leaves its size behind as the screen's for the
    # programs started after it.
    start_x
    [ -f "$preview_host" ] || fail "needs preview-host.exe"
    cp -a "$WINEPREFIX" "$work/prefix" || fail "cannot copy the wine prefix"
    own_prefix=1
    export WINEPREFIX=$work/prefix
    shot before
    start_preview_desktop tessarine-preview 200x150
    # The faces: grey pixels, red, green and blue alike, neither black nor white (the desktop
    # is blue until the preview covers it). Wine stretches HALFTONE as COLORONCOLOR, so whether
    # an outline pixel survives depends on the pose: only the faces are counted.
    grey=0
    preview_drawn() {
        shot screen
        convert "$work/screen.png" -crop 200x150+0+0 +repage "$work/preview.png"
        grey=$(convert "$work/preview.png" -fx '(r == g && g == b && r > 0 && r < 1) ? 1 : 0' \
            -format '%[fx:int(mean*w*h+0.5)]' info:)
        [ "$grey" -gt 3000 ]
    }
    wait_for "$WAIT_SECONDS" preview_drawn || fail "no figure in the preview: $grey grey pixels"
    read -r w h x y < <(extent preview | tr 'x+' '  ')
    [ "$x" -gt 0 ] && [ "$y" -gt 0 ] && [ $((x + w)) -lt 200 ] && [ $((y + h)) -lt 150 ] ||
        fail "the figure touches the preview's edges: $(extent preview)"
    for name in before screen; do
        convert "$work/$name.png" -fill black -draw 'rectangle 0,0 199,149' "$work/$name-outside.png"
    done
    [ "$(differing before-outside screen-outside)" = 0 ] || fail "the preview drew outside its window"
    close_preview_desktop
    ;;
saver-settings)
    # The settings dialog stores the speed per user; Esc or Cancel leaves it; a bad value is
    # refused in a box. The prefix is shared with the other cases: the key goes again at the end.
    start_x
    key='HKCU\Software\Tessarine\Screen Saver'
    stored_speed() {
        "$wine64" reg query "$key" /v Speed 2>/dev/null | tr -d '\r' | awk '/Speed/ {print $3}'
    }
    forget() { "$wine64" reg delete 'HKCU\Software\Tessarine' /f >/dev/null 2>&1; }
    forget
    trap 'forget; cleanup' EXIT
    dialog_id() { xdotool search --name '^Tessarine settings$' 2>/dev/null | head -n1; }
    open_dialog() {
        "$wine64" "$program" "$@" >"$work/out.log" 2>"$work/err.log" &
        app_pid=$!
        wait_for $((2 * WAIT_SECONDS)) dialog_id >/dev/null || fail "$*: no settings dialog"
        # Without a window manager the X server's focus follows the pointer, so the pointer goes
        # over the dialog; typed keys reach the speed's field once it has the dialog's focus.
        read -r dw dh < <(xdotool getwindowgeometry "$(dialog_id)" | awk '/Geometry/ {print $2}' | tr 'x' ' ')
        xdotool mousemove --window "$(dialog_id)" $((dw / 2)) $((dh / 2))
        field_focused() { [ "$(poke settings-focus 2>/dev/null)" = "1 Edit" ]; }
        wait_for "$WAIT_SECONDS" field_focused ||
            fail "$*: the speed's field never had the focus ($(poke settings-focus 2>&1))"
    }
    # "Primary monitor only" is the box after the speed: Tab reaches it and Space ticks it.
    stored_primary_only() {
        "$wine64" reg query "$key" /v PrimaryOnly 2>/dev/null | tr -d '\r' | awk '/PrimaryOnly/ {print $3}'
    }
    open_dialog /c
    xdotool type 25
    xdotool key Tab space Return
    expect_exit 0 "/c, 25, the box ticked and Return"
    [ "$(stored_speed)" = 0x19 ] || fail "the speed stored is '$(stored_speed)', not 25"
    [ "$(stored_primary_only)" = 0x1 ] || fail "primary-only stored as '$(stored_primary_only)', not 1"
    open_dialog /c
    xdotool type 70
    xdotool key Escape
    expect_exit 0 "/c and Esc"
    [ "$(stored_speed)" = 0x19 ] && [ "$(stored_primary_only)" = 0x1 ] ||
        fail "Esc stored '$(stored_speed)' and '$(stored_primary_only)'"
    # Out of range: a box says so and the dialog stays.
    open_dialog /c
    xdotool type 0
    xdotool key Return
    box_shown() { [ "$(xdotool search --name '^Tessarine$' 2>/dev/null | wc -l)" -ge 1 ]; }
    wait_for "$WAIT_SECONDS" box_shown || fail "no box for the speed 0"
    sleep 0.5
    xdotool key Return
    kill -0 "$app_pid" 2>/dev/null || fail "the dialog ended after a bad value"
    wait_for "$WAIT_SECONDS" dialog_id >/dev/null || fail "the dialog went after a bad value"
    xdotool windowactivate "$(dialog_id)" 2>/dev/null
    sleep 0.5
    xdotool key Escape
    expect_exit 0 "/c after a bad value"
    [ "$(stored_speed)" = 0x19 ] || fail "a bad value stored '$(stored_speed)'"
    # Owned by the settings window it is given.
    start_preview_host
    open_dialog "/c:$host_hwnd"
    # Cancel, clicked: 12 and 14 pixels in from the client area's bottom-right corner, inside a
    # frame of a few pixels.
    read -r dw dh < <(xdotool getwindowgeometry "$(dialog_id)" | awk '/Geometry/ {print $2}' | tr 'x' ' ')
    xdotool mousemove --window "$(dialog_id)" $((dw - 56)) $((dh - 30)) click 1
    expect_exit 0 "/c:HWND and Cancel"
    ;;
saver-dialog-layout)
    # At 100%, 150% and 200% (96, 144 and 192 DPI) every control of the settings dialog holds its
    # text, measured with GetTextExtentPoint32W in the dialog's font by poke.exe dialog-layout,
    # inside the client area and clear of the others. Wine 8 takes the DPI from LogPixels under HKCU\Control Panel\Desktop when a process
    # starts; on a copy of the prefix, so that the other cases keep 96.
    start_x
    own_copy_of_prefix
    previous_height=
    for dpi in 96 144 192; do
        "$wine64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
            >/dev/null 2>&1 || fail "cannot set LogPixels"
        # A new wine server, and with it a desktop process, that start at this DPI.
        "$wineserver" -k 2>/dev/null; "$wineserver" -w 2>/dev/null
        hold_desktop "the shared display"
        "$wine64" "$program" /c >"$work/out.log" 2>"$work/err.log" &
        app_pid=$!
        dialog_shown() { xdotool search --name '^Tessarine settings$' >/dev/null 2>&1; }
        wait_for $((2 * WAIT_SECONDS)) dialog_shown || fail "$dpi DPI: no settings dialog"
        poke dialog-layout >"$work/layout" || fail "$dpi DPI: poke.exe dialog-layout failed"
        sed "s/^/$dpi DPI: /" "$work/layout"
        read -r _ seen _ height _ < <(sed -n 's/[(,]//g; 1p' "$work/layout")
        [ "$seen" = "$dpi" ] || fail "wine runs at $seen DPI, not $dpi"
        # The font grows with the DPI: the message font's height is in the first line.
        [ -z "$previous_height" ] || [ "${height#-}" -gt "${previous_height#-}" ] ||
            fail "$dpi DPI: the font's height $height is not above $previous_height"
        previous_height=$height
        [ "$(tail -n1 "$work/layout")" = ok ] ||
            fail "$dpi DPI: $(grep -v '^control\|^dpi' "$work/layout" | tr '\n' ';')"
        kill "$app_pid" 2>/dev/null
        wait "$app_pid" 2>/dev/null
        app_pid=
    done
    ;;
installer)
    # The release's installer (the program argument) in a copy of the fresh prefix: /S installs
    # the programs, the screen saver where the settings list it, the Start-menu entry and the
    # uninstall entry, and leaves the user's screen saver alone unless /SETSAVER asks; the
    # installed saver runs; the uninstaller leaves files and registry as they were before, the
    # user's own screen saver put back.
    start_x
    own_copy_of_prefix
    setup=$program
    settle() { "$wineserver" -w; }
    # The files, but for the empty folder an NSIS uninstaller's copy of itself ran from (see
    # below); the registry as wine stores it, without the times it keeps of each key's last
    # change and without the devices wine enumerates afresh each time it starts (display
    # adapters, monitors).
    snapshot() {
        settle
        find "$WINEPREFIX/drive_c" -printf '%y %P\n' | grep -v '^d users/[^/]*/Temp/~nsu[0-9]*\.tmp$' |
            sort >"$work/$1.files"
        cat "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" | grep -v '^#time=' |
            sed 's/^\(\[.*\]\) [0-9]*$/\1/' |
            awk '/^\[/ { skip = $0 ~ /^\[System\\\\CurrentControlSet\\\\(Control\\\\Class|Enum|Control\\\\Video)\\\\/ }
                 !skip' >"$work/$1.reg"
    }
    silently() { env -u DISPLAY "$wine64" "$@" >>"$work/install.log" 2>&1; }
    query() { env -u DISPLAY "$wine64" reg query "$@" 2>/dev/null | tr -d '\r'; }
    uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessarine'
    installed=$WINEPREFIX/drive_c/Program\ Files/Tessarine
    scr=$WINEPREFIX/drive_c/windows/system32/tessarine.scr
    # Wine settles a moved prefix on its first run; what it does then is no installer's doing.
    silently cmd /c exit
    snapshot before
    for round in plain setsaver replace; do
        args=(/S)
        [ "$round" != plain ] && args=(/S /SETSAVER)
        if [ "$round" = replace ]; then
            # A user with a screen saver of their own gets it back.
            silently reg add 'HKCU\Control Panel\Desktop' /v SCRNSAVE.EXE /d 'C:\windows\system32\other.scr' /f
            snapshot before
        fi
        silently "$setup" "${args[@]}" || fail "$round: the installer failed: $(cat "$work/install.log")"
        snapshot "installed-$round"
        for f in "$installed/tessarine.exe" "$installed/tessarine-replay.exe" "$installed/uninstall.exe" "$scr" \
                 "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tessarine.lnk"; do
            [ -f "$f" ] || fail "$round: not installed: ${f#"$WINEPREFIX"/}"
        done
        entry=$(query "$uninstall_key")
        for value in 'DisplayName    REG_SZ    Tessarine' "DisplayVersion    REG_SZ    ${TESSARINE_VERSION:?}" \
                     'UninstallString    REG_SZ    "C:\Program Files\Tessarine\uninstall.exe"'; do
            grep -qF "$value" <<<"$entry" || fail "$round: the uninstall entry lacks $value: $entry"
        done
        saver=$(query 'HKCU\Control Panel\Desktop' /v SCRNSAVE.EXE | awk '/SCRNSAVE.EXE/ {print $3}')
        if [ "$round" = plain ]; then
            [ -z "$saver" ] || fail "/S alone made $saver the screen saver"
        elif [ "$round" = replace ]; then
            [ "$saver" = 'C:\windows\system32\tessarine.scr' ] || fail "/S /SETSAVER over another: SCRNSAVE.EXE is '$saver'"
        else
            [ "$saver" = 'C:\windows\system32\tessarine.scr' ] || fail "/S /SETSAVER: SCRNSAVE.EXE is '$saver'"
            echo "--- what the installer changed (/S /SETSAVER): files"
            diff "$work/before.files" "$work/installed-$round.files" | grep '^[<>]'
            echo "--- and the registry"
            diff "$work/before.reg" "$work/installed-$round.reg" | grep '^[<>]'
            # The installed saver, as the system starts it.
            program=$scr
            pointer_centred
            saver_covers_screen /s
            xdotool key a
            expect_exit 0 "a key"
            app_pid=
            wait_window_gone || fail "the saver's window stayed"
        fi
        silently "$installed/uninstall.exe" /S || fail "$round: the uninstaller failed: $(cat "$work/install.log")"
        # An NSIS uninstaller runs from a copy of itself in the user's temporary folder, which
        # it can only mark to be deleted when Windows next starts: the prefix restarts.
        settle
        silently wineboot -r
        snapshot "uninstalled-$round"
        diff "$work/before.files" "$work/uninstalled-$round.files" >"$work/files.diff" ||
            fail "$round: the uninstaller left the files changed: $(cat "$work/files.diff")"
        diff "$work/before.reg" "$work/uninstalled-$round.reg" >"$work/reg.diff" ||
            fail "$round: the uninstaller left the registry changed: $(cat "$work/reg.diff")"
    done
    ;;
saver-bad-arguments)
    start_x
    expect_box 2 "unknown argument '/x'" /x
    expect_box 2 "/p needs the handle of the window to draw in" /p
    expect_box 2 "'12ab' is not a window handle" /p 12ab
    expect_box 2 "'0' is not a window handle" /p:0
    expect_box 2 "123456 (0x1e240) is not a window" /p 123456
    # The desktop, and the shell's desktop window when there is one: no picture goes inside.
    # A window of another program stays up meanwhile: wine makes a new desktop window, with
    # another handle, once the last program with a window has ended.
    start_preview_host
    for handle in $(poke desktop-handles); do
        [ "$handle" = 0 ] && continue
        expect_box 2 "$handle ($(printf '0x%x' "$handle")) is the desktop window, not a window to draw in" \
            /p "$handle"
    done
    ;;
arguments-unicode)
    # Started with characters outside the ANSI code page (as a Windows shell passes what the user
    # typed), the program sees them as they are and quotes them back in UTF-8. wine's code page is
    # Latin-1 in the C locale, so the ANSI arguments would show them as '?'.
    LC_ALL=C "$wine64" "$poke" run-wide "Z:${program//\//\\}" >"$work/out.log" 2>"$work/err.log"
    code=$?
    [ "$code" = 2 ] || fail "exit $code; stderr: $(cat "$work/err.log")"
    grep -F "not '１２Ω'" "$work/err.log" >/dev/null || fail "the argument came back as: $(cat "$work/err.log")"
    ;;
saver-bad-monitor)
    # /monitor is how one saver process starts another for a monitor: a rectangle on no monitor,
    # or a handle that is not the starting process, would make a saver nothing ends. Refused in a
    # box, with 2.
    start_x
    expect_box 2 "/monitor:-5000,-5000,-4000,-4000 is on no monitor" /s /monitor:-5000,-5000,-4000,-4000,156
    expect_box 2 "/monitor's handle 156 is not the process that started this one" \
        /s /monitor:-2147483648,-2147483648,2147483647,2147483647,156
    expect_box 2 "/monitor's handle 4 is not the process that started this one" /s /monitor:0,0,1024,768,4
    ;;
window)
    start_x
    pointer_centred
    start_app
    geometry=$(xdotool getwindowgeometry "$(window_id)")
    echo "$geometry" | grep 'Position: 0,0' >/dev/null || fail "window not at the origin: $geometry"
    echo "$geometry" | grep 'Geometry: 1024x768' >/dev/null || fail "window does not cover the screen: $geometry"
    [ "$(poke rect)" = "0 0 1024 768" ] || fail "the window's rectangle is $(poke rect)"
    expect_first_frame
    ;;
spin)
    start_x
    pointer_centred
    start_app
    wait_for_figure
    wait_still
    xdotool mousemove 700 250
    expect_moving
    ;;
still)
    start_x
    pointer_centred
    start_app
    wait_for_figure
    wait_still
    sleep 0.3
    shot a
    sleep 0.3
    shot b
    [ "$(differing a b)" = 0 ] || fail "the figure moved with the pointer at the centre"
    ;;
perspective)
    # A press on the top row reverses the perspective. The press is posted to the window while
    # the pointer rests on the centre, so the figure stands still and both pictures are known:
    # each must equal the headless frame of the same state.
    start_still_matched still
    printf 'screen 1024 768\ntick %s\nmove 512 384\ndown 512 0\ntick\npng %s\n' "$matched" \
        "$work/expected.png" | "$replay" || fail "replay failed"
    poke press 512 0 || fail "could not post the press"
    wait_for "$WAIT_SECONDS" shows pressed expected ||
        fail "the press on the top row did not give the headless frame in $WAIT_SECONDS s"
    [ "$(area pressed)" -gt "$(area still)" ] ||
        fail "reversed perspective not larger: $(extent pressed) after $(extent still)"
    ;;
drag)
    # With the pointer on the centre the spin stops; a left-button drag then sets only the
    # perspective, from the row. Each picture must equal the headless frame of the same state.
    start_still_matched still
    {
        printf 'screen 1024 768\ntick %s\nmove 512 384\n' "$matched"
        printf 'down 512 384\ntick\npng %s\n' "$work/e-parallel.png"
        printf 'drag 512 0\ntick\npng %s\n' "$work/e-reversed.png"
        printf 'drag 512 767\ntick\npng %s\n' "$work/e-strong.png"
    } | "$replay" || fail "replay failed"
    button_held=1
    xdotool mousedown 1
    wait_for "$WAIT_SECONDS" shows parallel e-parallel ||
        fail "the press did not give the headless frame in $WAIT_SECONDS s"
    xdotool mousemove 512 0
    wait_for "$WAIT_SECONDS" shows reversed e-reversed ||
        fail "the drag to the top row did not give the headless frame in $WAIT_SECONDS s"
    xdotool mousemove 512 767
    wait_for "$WAIT_SECONDS" shows strong e-strong ||
        fail "the drag to the bottom row did not give the headless frame in $WAIT_SECONDS s"
    xdotool mouseup 1
    button_held=
    [ "$(area parallel)" -lt "$(area reversed)" ] && [ "$(area parallel)" -lt "$(area strong)" ] ||
        fail "parallel $(extent parallel), reversed $(extent reversed), strong $(extent strong)"
    ;;
same-frames)
    # The figure at rest shows the start-up spin's pose after some number of ticks; the window
    # must show exactly what the headless backend draws for one of them.
    start_still_matched real
    echo "the window shows the headless frame after $matched ticks"
    ;;
unseen)
    # Nothing seen, nothing drawn: minimised, with the display turned off, with the session
    # locked, the turning figure presents nothing (the tests' build of the program says what it
    # sent); shown again, it presents on. A close still ends it while it is not seen. (Wine
    # sends neither notification by itself: the display's state and the lock come from poke.exe
    # as the system would send them.)
    start_x
    xdotool mousemove 700 250
    program=$(dirname "$program")/tessarine-probed.exe
    [ -f "$program" ] || fail "$program is missing: run make windows"
    start_app
    presents() { grep -c '^present:' "$work/err.log"; }
    presenting() {
        local before
        before=$(presents)
        sleep 0.5
        [ "$(presents)" -gt "$before" ]
    }
    not_presenting() { ! presenting; }
    wait_for "$WAIT_SECONDS" presenting || fail "the figure is not presented"
    for pair in "minimize restore" "display-off display-on" "lock unlock"; do
        read -r hide show <<<"$pair"
        poke "$hide" || fail "poke $hide failed"
        wait_for "$WAIT_SECONDS" not_presenting || fail "still presenting after $hide"
        poke "$show" || fail "poke $show failed"
        wait_for "$WAIT_SECONDS" presenting || fail "no presents after $show"
    done
    poke lock || fail "poke lock failed"
    wait_for "$WAIT_SECONDS" not_presenting || fail "still presenting after lock"
    poke close || fail "poke close failed"
    expect_exit 0 "a close while locked"
    ;;
present-rects)
    # A turn sends the rows that changed as several rectangles, not one box around them all:
    # the spinning cubes lie apart. The tests' build of the program says what it sent.
    start_x
    xdotool mousemove 700 250
    program=$(dirname "$program")/tessarine-probed.exe
    [ -f "$program" ] || fail "$program is missing: run make windows"
    start_app
    for _ in $(seq 300); do
        [ "$(grep -c '^present:' "$work/err.log")" -ge 100 ] && break
        sleep 0.1
    done
    xdotool key Escape
    expect_exit 0 "Escape"
    sent=$(sed -n 's/^present: \([0-9]*\) rectangles.*/\1/p' "$work/err.log" | sort -n)
    [ "$(echo "$sent" | wc -l)" -ge 100 ] || fail "fewer than 100 presents were logged"
    most=$(echo "$sent" | tail -n1)
    several=$(echo "$sent" | awk '$1 >= 2' | wc -l)
    [ "$most" -le 32 ] || fail "a turn sent $most rectangles, more than 32"
    [ "$several" -ge 10 ] || fail "only $several turns sent more than one rectangle (most $most)"
    echo "present-rects: $several of $(echo "$sent" | wc -l) turns sent several rectangles, at most $most"
    ;;
esc|shift-esc)
    key=Escape
    [ "$case_name" = shift-esc ] && key=shift+Escape
    start_x
    pointer_centred
    start_app
    wait_for_figure
    xdotool key "$key"
    expect_exit 0 "$key"
    ;;
alt-then-esc)
    # Alt pressed and released alone asks the window for its menu; this window has none, so
    # the next key, Esc, still reaches the program.
    start_x
    pointer_centred
    start_app
    wait_for_figure
    xdotool key alt
    sleep 0.2
    xdotool key Escape
    expect_exit 0 "Alt, then Esc"
    ;;
other-keys)
    start_x
    pointer_centred
    start_app
    wait_for_figure
    xdotool key a Return space ctrl+q F1 shift+F10
    expect_running "a key other than Esc"
    ;;
alt-f4)
    # The system's close key: the same road as any close request.
    start_x
    pointer_centred
    start_app
    wait_for_figure
    xdotool key alt+F4
    expect_exit 0 "Alt+F4"
    ;;
close)
    start_x
    pointer_centred
    start_app
    wait_for_figure
    poke close || fail "could not send WM_CLOSE"
    expect_exit 0 "WM_CLOSE"
    ;;
wm-close)
    [ -x "${TESSARINE_WM_CLOSE:-}" ] || fail "needs the wm-close helper"
    start_x
    pointer_centred
    start_app
    wait_for_figure
    "$TESSARINE_WM_CLOSE" "$(window_id)" || fail "could not send the close request"
    expect_exit 0 "window-manager close"
    ;;
quit)
    start_x
    pointer_centred
    start_app
    wait_for_figure
    poke quit || fail "could not post WM_QUIT"
    expect_exit 0 "WM_QUIT"
    ;;
endsession)
    start_x
    pointer_centred
    start_app
    wait_for_figure
    answer=$(poke endsession) || fail "the session messages were not answered"
    [ "$answer" = "queryendsession 1" ] || fail "the program refused the end of the session: $answer"
    expect_exit 0 "the end of the session"
    ;;
cancelsession)
    # Asked whether the session may end, the program agrees but goes on until it really does.
    start_x
    pointer_centred
    start_app
    wait_for_figure
    answer=$(poke cancelsession) || fail "the session messages were not answered"
    [ "$answer" = "queryendsession 1" ] || fail "the program refused the end of the session: $answer"
    expect_running "a cancelled end of the session"
    xdotool key Escape
    expect_exit 0 "Esc after a cancelled end of the session"
    ;;
own-window)
    # --window: an ordinary window with an 800x600 client area, centred, the figure centred in
    # it; keys do nothing. Made smaller (poke.exe moves it before its display change, which
    # leaves such a window where it is), it shows the figure on its new centre.
    start_x
    start_app --window
    geometry=$(xdotool getwindowgeometry "$(window_id)")
    echo "$geometry" | grep 'Position: 112,84' >/dev/null && echo "$geometry" | grep 'Geometry: 800x600' >/dev/null ||
        fail "not an 800x600 client area in the middle: $geometry"
    wait_for_figure
    read -r w h x y < <(extent first | tr 'x+' '  ')
    [ "$x" -gt 112 ] && [ "$y" -gt 84 ] && [ $((x + w)) -lt 912 ] && [ $((y + h)) -lt 684 ] &&
        [ $(((2 * x + w) / 2 - 512)) -le 40 ] && [ $(((2 * x + w) / 2 - 512)) -ge -40 ] ||
        fail "figure not centred in the window: $(extent first)"
    xdotool key Escape
    expect_running "Esc in a window of its own"
    rects=$(poke displaychange) || fail "could not resize the window"
    [ "$(echo "$rects" | tail -n1)" = "100 50 400 250" ] || fail "the window did not stay: $rects"
    read -r cw ch cx cy < <(xdotool getwindowgeometry "$(window_id)" | tr -s ' :,x' ' ' |
        awk '/Position/ { x = $2; y = $3 } /Geometry/ { print $2, $3, x, y }')
    [ "$cw" -lt 300 ] && [ "$ch" -lt 200 ] || fail "the client area is ${cw}x$ch"
    # Screenshots until the figure is inside the smaller window and on its centre: the program
    # draws at the new size on its next tick, which a busy machine may delay, and a turning
    # pose's outline is off its centre by up to about a tenth of its width, more in some poses
    # than others. The old centre is off the window, so a figure left there never passes.
    on_new_centre() {
        shot smaller
        read -r w h x y < <(extent smaller | tr 'x+' '  ')
        [ "$x" -ge "$cx" ] && [ "$y" -ge "$cy" ] && [ $((x + w)) -le $((cx + cw)) ] &&
            [ $((y + h)) -le $((cy + ch)) ] &&
            [ $(((2 * x + w) / 2 - (cx + cw / 2))) -le 20 ] && [ $(((2 * x + w) / 2 - (cx + cw / 2))) -ge -20 ]
    }
    wait_for "$WAIT_SECONDS" on_new_centre ||
        fail "the figure is not inside the smaller window on its centre: $(extent smaller) in ${cw}x$ch+$cx+$cy"
    poke close || fail "could not send WM_CLOSE"
    expect_exit 0 "WM_CLOSE"
    ;;
displaychange)
    # After a display change the window covers the primary monitor again and shows the picture.
    start_x
    pointer_centred
    start_app
    wait_for_figure
    wait_still
    shot before
    rects=$(poke displaychange) || fail "could not send WM_DISPLAYCHANGE"
    [ "$(echo "$rects" | head -n1)" = "100 50 400 250" ] || fail "the window did not move away: $rects"
    [ "$(echo "$rects" | tail -n1)" = "0 0 1024 768" ] || fail "not back over the screen: $rects"
    same_as_before() { shot after && [ "$(differing before after)" = 0 ]; }
    wait_for "$WAIT_SECONDS" same_as_before ||
        fail "the picture differs after the display change: $(differing before after) pixels"
    expect_running "a display change"
    ;;
no-display)
    set +e
    env -u DISPLAY -u WAYLAND_DISPLAY "$wine64" "$program" >"$work/out.log" 2>"$work/err.log"
    code=$?
    set -e
    [ "$code" = 1 ] || fail "exit $code without a display"
    grep -q 'tessarine: .*window' "$work/err.log" || fail "no clear message: $(cat "$work/err.log")"
    ;;
*)
    fail "unknown case"
    ;;
esac
echo "ok [$case_name]"

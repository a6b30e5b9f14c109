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
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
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
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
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

# Prints the shares of the process app_pid and of the X server over the measuring time.
shares() {
    local label=$1 a0 x0 s0 t0 a1 x1 s1 t1
    a0=$(cpu_ns "$app_pid"); x0=$(cpu_ns "$xvfb_pid"); s0=$(switches "$app_pid"); t0=$(now_ns)
    sleep "$seconds"
    a1=$(cpu_ns "$app_pid"); x1=$(cpu_ns "$xvfb_pid"); s1=$(switches "$app_pid"); t1=$(now_ns)
    kill -0 "$app_pid" 2>/dev/null || { echo "cpu: $label ended early: $(cat "$work/err.log")" >&2; exit 1; }

    awk -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v s=$((s1 - s0)) -v ns=$((t1 - t0)) \
        -v label="$label" 'BEGIN {
            wall = ns / 1e9
            pa = 100 * a / 1e9 / wall; px = 100 * x / 1e9 / wall
            printf "%-18s program %5.2f%%  X server %5.2f%%  together %5.2f%% of one core" \
                   "  (%.0f context switches/s)\n", label, pa, px, pa + px, s / wall
        }'
}

measure() {
    local size=$1 w=${1%x*} h=${1#*x}
    start_xvfb "$size"
    "$program" >"$work/out.log" 2>"$work/err.log" &
    app_pid=$!
    timeout 10 xdotool search --sync --name '^Tessarine$' >/dev/null 2>&1 ||
        { echo "cpu: no window appeared: $(cat "$work/err.log")" >&2; exit 1; }
    # Off the centre, up and to the right, as a user steering the spin leaves it; moved twice so
    # the window sees a motion event whatever the pointer did at start-up.
    xdotool mousemove $((w / 2)) $((h / 2))
    xdotool mousemove $((w * 11 / 16)) $((h / 3))
    sleep 1

    shares "$size"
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

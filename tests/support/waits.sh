# Time-bounded waits shared by the end-to-end scripts (sourced). Every wait polls for the thing
# itself and ends as soon as it is there, so a generous bound costs nothing when all is well; the
# bounds are sized for a 2-core machine that is busy with something else (a build, another test
# run), where starting a window or a wine program can take ten times as long as on an idle one.

# The usual bound, in seconds, for anything the program or a helper should do by itself: a
# window appearing, a figure drawn, an exit after Esc.
WAIT_SECONDS=${TESSARINE_WAIT_SECONDS:-60}

# Milliseconds on a monotonic-enough clock (bash's own, no process started).
now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }

# wait_for SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds (returns 0) or SECONDS
# have passed (returns 1). COMMAND runs at least once, however late.
wait_for() {
    local end=$(($(now_ms) + $1 * 1000))
    shift
    while :; do
        "$@" && return 0
        [ "$(now_ms)" -ge "$end" ] && return 1
        sleep 0.05
    done
}

# The program under test is $app_pid. Waits up to WAIT_SECONDS for it to end; sets code to its
# exit status, or to "timeout" when it still runs.
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_exit() {
    code=timeout
    wait_for "$WAIT_SECONDS" app_ended || return 0
    wait "$app_pid"
    code=$?
    app_pid=
}

# A convention of these scripts: a pipeline into grep reads its whole input (`| grep P >/dev/null`,
# never `| grep -q P`). Under pipefail, grep -q's early exit leaves the writer to die of SIGPIPE
# when it writes its next line, which fails the check at random on a busy machine.

# Whether the program $app_pid sleeps: its context switches stand still over half a second,
# where one that ticks 100 times a second makes dozens. Only ever waited for (wait_for ... asleep):
# a program that never sleeps fails the wait, one that sleeps passes it at once.
app_switches() { awk '/ctxt_switches/ { n += $2 } END { print n }' "/proc/$app_pid/status"; }
asleep() {
    local before
    before=$(app_switches)
    sleep 0.5
    [ "$(app_switches)" = "$before" ]
}
awake() { ! asleep; }

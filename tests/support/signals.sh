# SIGTERM at the start of the program, for the end-to-end tests of every host. The test script
# that sources this defines launch (starts the program, setting app_pid), wait_until, fail, and
# the variables program and work.

# Whether the program has SIGTERM in hand (blocked or caught): its own code runs. Before that the
# dynamic loader works, which no program can guard.
term_in_hand() {
    local line mask=0
    # Not the shell that starts it, nor a wrapper it runs through.
    [ "$(readlink "/proc/$app_pid/exe")" = "$(readlink -f "$program")" ] || return 1
    while read -r line; do
        case $line in SigBlk:* | SigCgt:*) mask=$((mask | 0x${line##*[[:space:]]})) ;; esac
    done <"/proc/$app_pid/status" 2>/dev/null
    [ $((mask & 0x4000)) != 0 ]
}
# SIGTERM at many moments of the start, and again and again until the program is gone (so also
# while it ends): each run ends with 0. The first one comes 0, 10, ... 190 ms after the program
# took SIGTERM in hand.
sigterm_stream() {
    local delay
    for delay in $(seq 0 10 190); do
        launch "$@"
        wait_until term_in_hand || fail "the program never took SIGTERM in hand"
        [ "$delay" = 0 ] || sleep "0.$(printf %03d "$delay")"
        local end=$(($(now_ms) + ${WAIT_SECONDS:-60} * 1000))
        while kill -TERM "$app_pid" 2>/dev/null; do
            [ "$(now_ms)" -lt "$end" ] ||
                fail "SIGTERM from $delay ms into the start on: still running after ${WAIT_SECONDS:-60} s"
        done
        wait "$app_pid"
        code=$?
        app_pid=
        [ "$code" = 0 ] || fail "SIGTERM from $delay ms into the start on: exit $code; stderr: $(cat "$work/err.log")"
    done
}

# The program's resident memory, for the end-to-end tests of every host. The test script that
# sources this sets app_pid to the program's process.

# The program's resident size in kB.
rss() { awk '/^VmRSS/ {print $2}' "/proc/$app_pid/status"; }

# Waits up to ten seconds for the resident size to satisfy the test ("-lt 20000", "-gt 60000");
# leaves the last reading in now, for the failure to say.
rss_until() {
    for _ in $(seq 100); do
        now=$(rss)
        [ "$now" "$@" ] && return 0
        sleep 0.1
    done
    return 1
}

# Settled: the same resident size (within 100 kB) twice, a second apart; prints it. Memory that
# a size change gives back goes over a few turns, so a single reading could catch it halfway.
settled_rss() {
    local a b
    a=$(rss)
    while :; do
        sleep 1
        b=$(rss)
        [ $((a - b)) -lt 100 ] && [ $((b - a)) -lt 100 ] && break
        a=$b
    done
    echo "$b"
}

# The program's resident memory, for the end-to-end tests of every host. The test script that
# sources this defines rss (the program's resident size in kB).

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

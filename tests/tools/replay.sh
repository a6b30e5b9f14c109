#!/usr/bin/env bash
# The replay tool as a process, where what it is given is real: closed descriptors, directories,
# devices, FIFOs, pipes that close, file size and memory limits. Usage: replay.sh CASE TOOL
# Exits 77 (skipped) when the machine cannot stage a case.
set -uo pipefail

case_name=$1
tool=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail() { echo "FAIL [$case_name]: $*" >&2; exit 1; }

# expect CODE TEXT SNIPPET: the shell snippet (the tool is "$1" in it) must exit with CODE and
# say TEXT on standard error (nothing at all when TEXT is empty), which is left in err.txt.
expect() {
    local code=$1 text=$2 snippet=$3
    bash -c "$snippet" _ "$tool" 2>err.txt
    local got=$?
    [ "$got" -eq "$code" ] || fail "'$snippet' exited with $got, not $code; it said: $(cat err.txt)"
    if [ -z "$text" ]; then
        [ ! -s err.txt ] || fail "'$snippet' said: $(cat err.txt)"
    else
        grep -qF -- "$text" err.txt || fail "'$snippet' did not say \"$text\"; it said: $(cat err.txt)"
    fi
}

is_png() { [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; }

# Nothing the tool creates for itself may be left behind.
no_leftovers() {
    local left
    left=$(find . -name '.tessarine-replay-*')
    [ -z "$left" ] || fail "left behind: $left"
}

printf 'screen 100 100\ndump\n' >dump.txt
printf 'screen 64 48\ntick\npng out.png\ndump\n' >png.txt

case $case_name in
read-errors)
    mkdir adir
    expect 2 "tessarine-replay: cannot read 'adir': Is a directory" '"$1" adir'
    expect 2 "tessarine-replay: cannot read standard input: Is a directory" '"$1" <adir'
    expect 2 "tessarine-replay: cannot read standard input: Bad file descriptor" '"$1" <&-'
    expect 2 "tessarine-replay: cannot read '/proc/self/mem': Input/output error" '"$1" /proc/self/mem'
    expect 2 "tessarine-replay: cannot read 'missing.txt': No such file or directory" '"$1" missing.txt'
    # With standard input closed a named script still runs, and its PNG does not land on fd 0.
    expect 0 "" '"$1" png.txt <&- >out.txt'
    is_png out.png || fail "out.png is not a PNG"
    grep -qx end out.txt || fail "the dump did not reach standard output"
    ;;
output-errors)
    expect 2 "tessarine-replay: cannot write standard output: No space left on device" '"$1" dump.txt >/dev/full'
    expect 2 "tessarine-replay: cannot write standard output: No space left on device" '"$1" --help >/dev/full'
    expect 2 "tessarine-replay: cannot write standard output: Bad file descriptor" '"$1" dump.txt >&-'
    # The PNG must not take the closed standard output's number and receive the dump.
    expect 2 "tessarine-replay: cannot write standard output: Bad file descriptor" '"$1" png.txt >&-'
    is_png out.png || fail "out.png is not a PNG"
    grep -q frame out.png && fail "the dump went into out.png"
    expect 0 "" '"$1" dump.txt >out.txt'
    grep -qx end out.txt || fail "the dump is incomplete"
    ;;
closed-pipe)
    # With SIGPIPE ignored, a closed pipe is a write error: the run stops at once with it
    # instead of ticking on for a million frames.
    printf 'screen 64 48\ntick 1000000\n' >long.txt
    expect 2 "tessarine-replay: cannot write standard output: Broken pipe" \
        'trap "" PIPE; timeout 60 "$1" --dump-every long.txt | head -c 100 >/dev/null; exit ${PIPESTATUS[0]}'
    ;;
memory)
    # Sanitized builds cannot start under a memory limit; nothing to judge then.
    (ulimit -v 1000000 && "$tool" --help >/dev/null 2>&1) || { echo "skipped: the tool does not run under ulimit -v"; exit 77; }
    expect 2 "tessarine-replay: standard input: line 1: not enough memory for a 16384 x 16384 screen" \
        'ulimit -v 1000000; printf "screen 16384 16384\ndump\n" | "$1"'
    # A PNG that cannot be had: find the least memory (in 1 MiB steps) a 4096 x 4096 screen runs
    # in; the PNG encoder needs more on top, so its file cannot be written there.
    printf 'screen 4096 4096\ntick\n' >screen.txt
    printf 'screen 4096 4096\ntick\npng keep.png\n' >big.txt
    "$tool" png.txt >/dev/null || fail "cannot write the first PNG"
    mv out.png keep.png
    cp keep.png before.png
    low=16384 high=2097152
    (ulimit -v $high && "$tool" screen.txt) || fail "a 4096 x 4096 screen does not run in 2 GiB"
    while [ $((high - low)) -gt 1024 ]; do
        mid=$(((low + high) / 2))
        if (ulimit -v $mid && "$tool" screen.txt 2>/dev/null); then high=$mid; else low=$mid; fi
    done
    if (ulimit -v $high && "$tool" big.txt 2>/dev/null); then
        echo "note: the PNG encoder needs under 1 MiB more than the screen; its failure is not staged"
    else
        expect 2 "tessarine-replay: big.txt: line 3: cannot write 'keep.png': not enough memory" \
            "ulimit -v $high; \"\$1\" big.txt"
    fi
    cmp -s keep.png before.png || fail "the failed PNG changed keep.png"
    no_leftovers
    ;;
png-file-limit)
    # A file size limit stands in for a full disk: the write fails half-way.
    "$tool" png.txt >/dev/null || fail "cannot write the first PNG"
    mv out.png keep.png
    cp keep.png before.png
    printf 'screen 640 480\ntick 3\npng keep.png\npng new.png\n' >big.txt
    expect 2 "tessarine-replay: big.txt: line 3: cannot write 'keep.png': File too large" 'ulimit -f 1; "$1" big.txt'
    cmp -s keep.png before.png || fail "the failed PNG changed keep.png"
    printf 'screen 640 480\ntick 3\npng new.png\n' >new.txt
    expect 2 "tessarine-replay: new.txt: line 3: cannot write 'new.png': File too large" 'ulimit -f 1; "$1" new.txt'
    [ -e new.png ] && fail "a failed PNG left new.png"
    no_leftovers
    expect 0 "" '"$1" big.txt'
    is_png keep.png && ! cmp -s keep.png before.png || fail "keep.png was not replaced"
    ;;
png-fifo)
    # A FIFO is written in place and stays a FIFO.
    mkfifo pipe
    timeout 30 cat pipe >got.png &
    reader=$!
    printf 'screen 64 48\ntick\npng pipe\n' >fifo.txt
    expect 0 "" 'timeout 30 "$1" fifo.txt'
    wait $reader || fail "the reader of the FIFO failed"
    [ -p pipe ] || fail "pipe is no longer a FIFO"
    is_png got.png || fail "what came through the FIFO is not a PNG"
    no_leftovers
    ;;
png-devices)
    # Device nodes of our own in the scratch folder (root only): the system's are never touched.
    if ! mknod full c 1 7 2>/dev/null || ! mknod null c 1 3 2>/dev/null || ! mknod disk b 0 0 2>/dev/null ||
        ! (echo probe >null) 2>/dev/null; then
        echo "skipped: device nodes cannot be made and used here"
        exit 77
    fi
    printf 'screen 64 48\ntick\npng full\n' >full.txt
    expect 2 "tessarine-replay: full.txt: line 3: cannot write 'full': No space left on device" '"$1" full.txt'
    [ -c full ] || fail "full is no longer a character device"
    printf 'screen 64 48\ntick\npng null\n' >null.txt
    expect 0 "" '"$1" null.txt'
    [ -c null ] || fail "null is no longer a character device"
    printf 'screen 64 48\ntick\npng disk\n' >disk.txt
    expect 2 "tessarine-replay: disk.txt: line 3: cannot write 'disk': it is a block device" '"$1" disk.txt'
    [ -b disk ] || fail "disk is no longer a block device"
    no_leftovers
    ;;
noise)
    expect 2 "tessarine-replay: /dev/zero: line 1: too long (the limit is 10000 bytes)" 'timeout 30 "$1" /dev/zero'
    # Terminal controls (a title change, a clear, an 8-bit CSI, NUL) come back escaped.
    printf 'screen 10 10\n\033]0;owned\007\033[2J\0\233\001x\n' >noise.txt
    expect 2 "line 2: unknown command '\\x1b]0;owned\\x07\\x1b[2J\\x00\\x9b\\x01x'" '"$1" noise.txt'
    LC_ALL=C grep -qaP '[\x00-\x09\x0b-\x1f\x7f-\x9f]' err.txt && fail "control bytes reached standard error"
    head -c 9000 /dev/zero | tr '\0' a | sed 's/^/screen 10 10\n/' >word.txt
    expect 2 "line 2: unknown command 'aaaa" '"$1" word.txt'
    [ "$(wc -c <err.txt)" -lt 200 ] || fail "a 9000-byte word was echoed at length"
    ;;
*)
    fail "unknown case"
    ;;
esac
echo "ok [$case_name]"

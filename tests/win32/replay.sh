#!/usr/bin/env bash
# tessarine-replay.exe under wine as a process, against the Linux build where they must agree.
#   replay.sh CASE LINUX-REPLAY WINDOWS-REPLAY
# Cases:
#   png      its PNG files, byte for byte the Linux build's
#   reasons  a script it cannot read, said with the true reason
set -uo pipefail
case_name=$1
linux=$2
windows=$3
. "$(dirname "$0")/wine-env.sh"
use_prefix
[ -f "$windows" ] || { echo "FAIL [$case_name]: $windows is missing: run make windows" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail() { echo "FAIL [$case_name]: $*" >&2; exit 1; }
# Its console output ends lines with CR LF; no display is needed or wanted.
wine_replay() { env -u DISPLAY -u WAYLAND_DISPLAY "$wine64" "$windows" "$@"; }

case $case_name in
png)
    # A small screen, and a large one steered and turned a while: black, greys and white lines.
    printf 'screen 64 48\ntick\npng %s\n' small >small.txt
    printf 'screen 1024 768\nmove 700 200\ntick 40\ndown 512 600\ndrag 400 100\ntick 7\npng %s\n' \
        large >large.txt
    for name in small large; do
        sed "s/^png .*/png $name-linux.png/" $name.txt | "$linux" || fail "the Linux replay failed on $name"
        sed "s/^png .*/png $name-windows.png/" $name.txt | wine_replay 2>err.txt ||
            fail "tessarine-replay.exe failed on $name: $(tr -d '\r' <err.txt)"
        cmp "$name-linux.png" "$name-windows.png" || fail "the $name PNG differs from the Linux build's"
    done
    find . -name '.tessarine-replay-*' | grep -q . && fail "a temporary file was left behind"
    echo "ok [$case_name]: identical PNG files"
    ;;
reasons)
    mkdir adir
    for c in "adir|Is a directory" "missing.txt|No such file or directory"; do
        path=${c%%|*} reason=${c#*|}
        wine_replay "$path" </dev/null >/dev/null 2>err.txt
        code=$?
        [ "$code" -eq 2 ] || fail "'$path' exited with $code, not 2: $(tr -d '\r' <err.txt)"
        grep -qF "tessarine-replay: cannot read '$path': $reason" <(tr -d '\r' <err.txt) ||
            fail "'$path' did not say \"$reason\"; it said: $(tr -d '\r' <err.txt)"
    done
    echo "ok [$case_name]: true reasons"
    ;;
*)
    fail "unknown case"
    ;;
esac

#!/usr/bin/env bash
# Runs one replay script with --dump-every through the Linux tessarine-replay and through
# tessarine-replay.exe under wine, and compares the two dumps byte for byte.
#   dumps.sh SCRIPT LINUX-REPLAY WINDOWS-REPLAY
set -uo pipefail
script=$1
linux=$2
windows=$3
. "$(dirname "$0")/wine-env.sh"
use_prefix
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=$(basename "$script" .txt)
[ -f "$windows" ] || { echo "FAIL [$name]: $windows is missing: run make windows" >&2; exit 1; }

"$linux" --dump-every <"$script" >"$work/linux.out" 2>"$work/linux.err" ||
    { echo "FAIL [$name]: the Linux replay failed: $(cat "$work/linux.err")" >&2; exit 1; }
# The script goes in on standard input: no path needs translating for the Windows side.
env -u DISPLAY -u WAYLAND_DISPLAY "$wine64" "$windows" --dump-every <"$script" \
    >"$work/windows.out" 2>"$work/windows.err" ||
    { echo "FAIL [$name]: tessarine-replay.exe failed: $(cat "$work/windows.err")" >&2; exit 1; }
[ -s "$work/linux.out" ] || { echo "FAIL [$name]: empty dump" >&2; exit 1; }
if ! cmp -s "$work/linux.out" "$work/windows.out"; then
    echo "FAIL [$name]: the dumps differ (< Linux, > Windows); the first differences:" >&2
    diff "$work/linux.out" "$work/windows.out" | head -20 >&2
    exit 1
fi
echo "ok [$name]: $(wc -l <"$work/linux.out") dump lines, identical"

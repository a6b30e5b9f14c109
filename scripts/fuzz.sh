#!/usr/bin/env bash
# Runs the form fuzzer for a bounded time. Usage: scripts/fuzz.sh BUILD-DIR SECONDS
# New inputs go to a scratch corpus; the seeds in tests/fuzz/corpus are only read.
set -euo pipefail
build=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$build/tests/fuzz/tessarine_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$build/" \
    "$scratch" "$root/tests/fuzz/corpus" 2>&1 | tail -n 25

#!/usr/bin/env bash
# Runs a fuzzer for a bounded time. Usage: scripts/fuzz.sh BUILD-DIR SECONDS [form|extended]
#   form      event streams through the real form (the default)
#   extended  the software extended type against the x87
# New inputs go to a scratch corpus; the seeds in tests/fuzz are only read.
set -euo pipefail
build=$1
seconds=$2
target=${3:-form}
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
case $target in
    form) binary=tessarine_fuzz corpus=corpus max_len=4096 ;;
    extended) binary=tessarine_extended_fuzz corpus=extended-corpus max_len=1344 ;;
    *) echo "fuzz.sh: unknown target '$target' (form or extended)" >&2; exit 2 ;;
esac
"$build/tests/fuzz/$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$build/$target-" \
    "$scratch" "$root/tests/fuzz/$corpus" 2>&1 | tail -n 25

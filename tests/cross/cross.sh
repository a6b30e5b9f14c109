#!/usr/bin/env bash
# The same frames on every build. Each replay script (those in tests/cross/scripts and a few
# generated at random) runs through the native x86-64 tool and through each other build named;
# standard output, standard error, exit code and every file the run writes (its PNGs) must equal
# the native run's, byte for byte.
#
#   tests/cross/cross.sh NATIVE-TOOL NAME=COMMAND...
#   e.g. tests/cross/cross.sh build/release/tools/tessarine-replay \
#            'arm64=qemu-aarch64 build/arm64/tessarine-replay' \
#            'wasm=node build/wasm/tessarine-replay.js'
#
# A script's line "# args: ..." passes options to the tool. RANDOM_SCRIPTS (default 6) sets
# how many random scripts are made; JOBS (default 2) how many runs go at once.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
native=$(realpath "$1")
shift
builds=("$@")
jobs=${JOBS:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ---- random scripts, from a generator that gives the same scripts on every machine ---------
state=0
next() { # a number in [0, $1)
    state=$(((state * 1103515245 + 12345) & 0x7fffffff))
    r=$(((state >> 8) % $1))
}
coordinate() { # near the screen mostly, now and then anywhere in 32 bits
    local size=$1
    next 10
    if [ "$r" -lt 8 ]; then
        next $((size + 64))
        c=$((r - 32))
    else
        next 3
        case $r in
            0) c=-2147483648 ;;
            1) c=2147483647 ;;
            *) next 2147483647; c=$((r * 2 - 2147483647)) ;;
        esac
    fi
}
random_script() {
    local seed=$1 w h i
    state=$seed
    next 8
    if [ "$r" -eq 0 ]; then next 2047; w=$((r + 2)); next 1535; h=$((r + 2));
    else next 1023; w=$((r + 2)); next 767; h=$((r + 2)); fi
    echo "# random script $seed"
    echo "screen $w $h"
    for ((i = 0; i < 60; ++i)); do
        next 100
        if [ "$r" -lt 30 ]; then next 40; echo "tick $((r + 1))"
        elif [ "$r" -lt 52 ]; then coordinate "$w"; x=$c; coordinate "$h"; echo "move $x $c"
        elif [ "$r" -lt 67 ]; then coordinate "$w"; x=$c; coordinate "$h"; echo "drag $x $c"
        elif [ "$r" -lt 77 ]; then coordinate "$w"; x=$c; coordinate "$h"; echo "down $x $c"
        elif [ "$r" -lt 82 ]; then
            next 255; code=$((r == 26 ? 28 : r + 1))
            next 8; mods=""
            [ $((r & 1)) -ne 0 ] && mods+=" shift"
            [ $((r & 2)) -ne 0 ] && mods+=" ctrl"
            [ $((r & 4)) -ne 0 ] && mods+=" alt"
            echo "key $code$mods"
        elif [ "$r" -lt 96 ]; then echo "dump"
        else echo "png random-$seed-$i.png"
        fi
    done
    echo "dump"
    echo "png random-$seed-end.png"
}

scripts=("$root"/tests/cross/scripts/*.txt)
for ((seed = 1; seed <= ${RANDOM_SCRIPTS:-6}; ++seed)); do
    random_script "$seed" > "$work/random-$seed.txt"
    scripts+=("$work/random-$seed.txt")
done

# ---- runs ------------------------------------------------------------------------------------
run() { # DIR SCRIPT COMMAND...
    local dir=$1 script=$2
    shift 2
    mkdir -p "$dir"
    local args
    args=$(sed -n 's/^# args: //p' "$script" | head -n 1)
    local start=$SECONDS
    # shellcheck disable=SC2086 # the options are words
    (cd "$dir" && "$@" $args "$script" > stdout 2> stderr; echo $? > code) || true
    echo $((SECONDS - start)) > "$dir.seconds"
}

throttle() {
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n || true
    done
}

for script in "${scripts[@]}"; do
    name=$(basename "$script" .txt)
    throttle
    run "$work/$name/native" "$script" "$native" &
    for build in "${builds[@]}"; do
        throttle
        # shellcheck disable=SC2086 # the command is words
        run "$work/$name/${build%%=*}" "$script" ${build#*=} &
    done
done
wait

# ---- comparison ------------------------------------------------------------------------------
failures=0
printf '%-14s %8s' script native
for build in "${builds[@]}"; do printf ' %8s' "${build%%=*}"; done
printf '  (seconds)\n'
for script in "${scripts[@]}"; do
    name=$(basename "$script" .txt)
    printf '%-14s %8s' "$name" "$(cat "$work/$name/native.seconds")"
    for build in "${builds[@]}"; do
        printf ' %8s' "$(cat "$work/$name/${build%%=*}.seconds")"
    done
    printf '\n'
    files=$(cd "$work/$name/native" && ls)
    for build in "${builds[@]}"; do
        b=${build%%=*}
        other=$(cd "$work/$name/$b" && ls)
        if [ "$files" != "$other" ]; then
            echo "  $b wrote other files than native: $(echo $other) / $(echo $files)"
            failures=$((failures + 1))
            continue
        fi
        for f in $files; do
            if ! cmp -s "$work/$name/native/$f" "$work/$name/$b/$f"; then
                echo "  $b: $f differs from native"
                case $f in
                    stdout|stderr|code) diff "$work/$name/native/$f" "$work/$name/$b/$f" | head -n 6 | sed 's/^/    /' ;;
                esac
                failures=$((failures + 1))
            fi
        done
    done
    if [ "$(cat "$work/$name/native/code")" != 0 ] && [ "$name" != broken ]; then
        echo "  native run failed: $(head -n 3 "$work/$name/native/stderr")"
        failures=$((failures + 1))
    fi
done
if [ "$failures" -ne 0 ]; then
    echo "cross: $failures difference(s)"
    exit 1
fi
echo "cross: ${#scripts[@]} scripts, every build byte for byte the same as native"

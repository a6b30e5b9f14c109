#!/usr/bin/env bash
# Two builds of the release files from the same commit, in different folders, at different
# times, under different umasks, time zones and locales, sharing nothing (no build folder, no
# compiler cache): the .deb, the .zip and the .tar.gz must be the same bytes. The first build is
# make dist's own in the checkout when the checkout is that commit unchanged, else one more
# clone's; the second is always a fresh clone's. Says whether the installer came out the same.
# The clones build with JOBS (default 2) jobs.
#   reproducible.sh SOURCE-DIR DIST-DIR
set -uo pipefail
root=$(realpath "$1")
dist=$(realpath -m "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/tessarine-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL [dist.reproducible]: $*" >&2; exit 1; }
commit=$(git -C "$root" rev-parse HEAD) || fail "$root is not a git checkout"
version=$(sed -n 's/^project(Tessarine VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
files=("tessarine_${version}_amd64.deb" "tessarine-$version-windows-x64.zip" "tessarine-$version-web.tar.gz")

# A clone of the commit in the folder $1, built there into $1/dist with the settings that follow.
build_clone() {
    local dir=$1
    shift
    git clone -q --no-local --no-checkout "$root" "$dir" && git -C "$dir" checkout -q "$commit" ||
        fail "cannot clone $root"
    (cd "$dir" && env -u SOURCE_DATE_EPOCH CCACHE_DISABLE=1 JOBS=${JOBS:-2} "$@" scripts/dist.sh "$dir/dist") \
        >"$dir.log" 2>&1 || fail "the build in $dir failed: $(tail -n 30 "$dir.log")"
}

# make dist notes the commit it built beside its build folders.
built=$(cat "$root/build/dist/built-from" 2>/dev/null)
if git -C "$root" diff --quiet HEAD -- && [ -z "$(git -C "$root" ls-files --others --exclude-standard)" ] &&
   [ "$built" = "$commit" ] && [ -f "$dist/SHA256SUMS" ]; then
    first=$dist
    echo "first build: make dist's, in $dist"
else
    echo "the checkout differs from $commit, or make dist built another: a clone builds first"
    build_clone "$work/one" bash -c 'umask 002; exec env TZ=America/New_York LC_ALL=C "$@"' _
    first=$work/one/dist
fi
# Another folder, another length of path, a later time, another umask, zone and locale.
build_clone "$work/second/much/deeper/folder" bash -c 'umask 077; exec env TZ=Asia/Kolkata LC_ALL=C.UTF-8 "$@"' _
second=$work/second/much/deeper/folder/dist

echo "--- first build's SHA256SUMS"
cat "$first/SHA256SUMS"
echo "--- second build's SHA256SUMS"
cat "$second/SHA256SUMS"
status=0
for f in "${files[@]}"; do
    if ! cmp -s "$first/$f" "$second/$f"; then
        echo "differs: $f" >&2
        command -v diffoscope >/dev/null && diffoscope "$first/$f" "$second/$f" | head -n 60 >&2
        status=1
    fi
done
if cmp -s "$first/tessarine-$version-setup.exe" "$second/tessarine-$version-setup.exe"; then
    echo "the installer is the same bytes too"
else
    echo "the installer differs between the builds"
fi
[ "$status" = 0 ] || fail "the builds differ"
echo "ok [dist.reproducible]"

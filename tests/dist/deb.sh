#!/usr/bin/env bash
# The Debian package installed by the system's package manager on this machine: the programs
# say the version, the installed program shows the figure in a window, the real xscreensaver
# daemon runs the installed hack from its own directory, the man page renders; then it is purged
# and nothing of it is left. Needs root; skipped (77) when tessarine is installed already, which
# this test would otherwise remove.
#   deb.sh DEB VERSION
set -uo pipefail
deb=$(realpath "$1")
version=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
installed=
fail() { echo "FAIL [dist.deb]: $*" >&2; exit 1; }
purge() {
    [ -n "$installed" ] && apt-get -o DPkg::Lock::Timeout=900 purge -y -qq tessarine >>"$work/apt.log" 2>&1
    rm -rf "$work"
}
trap purge EXIT
[ -f "$deb" ] || fail "$deb is missing: run make dist"
[ "$(id -u)" = 0 ] || { echo "skipped: installing a package needs root"; exit 77; }
if dpkg-query -W -f='${Status}' tessarine 2>/dev/null | grep -q 'installed'; then
    echo "skipped: a tessarine package is installed already; this test would remove it"
    exit 77
fi
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' >"$work/files"

installed=1
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "$deb" \
    >"$work/apt.log" 2>&1 || fail "apt could not install it: $(cat "$work/apt.log")"
[ "$(command -v tessarine)" = /usr/bin/tessarine ] || fail "tessarine is $(command -v tessarine), not /usr/bin's"
[ "$(tessarine --version)" = "tessarine $version" ] || fail "tessarine --version: $(tessarine --version 2>&1)"
[ "$(tessarine-replay --version)" = "tessarine-replay $version" ] ||
    fail "tessarine-replay --version: $(tessarine-replay --version 2>&1)"
# The page renders, without a word from groff.
MANPAGER=cat MANWIDTH=80 man 6 tessarine >"$work/man" 2>"$work/man.err" || fail "man 6 tessarine: $(cat "$work/man.err")"
[ ! -s "$work/man.err" ] || fail "man 6 tessarine: $(cat "$work/man.err")"
grep -q 'a shaded ring of twelve cubes' "$work/man" && grep -q -- '--version' "$work/man" ||
    fail "man 6 tessarine shows: $(head -n 20 "$work/man")"
MANPAGER=cat man 6 tessarine-replay 2>&1 | grep -q 'apng' || fail "man 6 tessarine-replay does not render"
bash "$here/../e2e/e2e.sh" saver-own-window /usr/bin/tessarine || fail "the installed tessarine --window"
bash "$here/../e2e/e2e.sh" xscreensaver-system /usr/bin/tessarine || fail "the installed hack under the daemon"

apt-get -o DPkg::Lock::Timeout=900 purge -y -qq tessarine >>"$work/apt.log" 2>&1 || fail "apt could not purge it"
installed=
! dpkg-query -W -f='${Status}' tessarine 2>/dev/null | grep -q 'installed' || fail "still installed after the purge"
left=$(while read -r f; do [ -e "$f" ] || [ -L "$f" ] && echo "$f"; done <"$work/files")
[ -z "$left" ] || fail "left after the purge: $left"
[ ! -e /usr/share/doc/tessarine ] || fail "left after the purge: /usr/share/doc/tessarine"
echo "ok [dist.deb]"

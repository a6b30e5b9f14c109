#!/usr/bin/env bash
# The Debian package make dist built, as Debian's tools judge it: lintian finds no error and no
# warning, the AppStream description and both desktop entries validate, and the package holds
# what a user needs where Debian puts it.
#   lint.sh DEB
set -uo pipefail
deb=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL [dist.lint]: $*" >&2; exit 1; }
[ -f "$deb" ] || fail "$deb is missing: run make dist"

echo "--- lintian"
lintian --fail-on error,warning --display-level '>=pedantic' --tag-display-limit 0 "$deb" ||
    fail "lintian found errors or warnings"

dpkg-deb -x "$deb" "$work/root" || fail "cannot unpack $deb"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/list"
for f in /usr/bin/tessarine /usr/bin/tessarine-replay /usr/libexec/xscreensaver/tessarine \
         /usr/share/xscreensaver/config/tessarine.xml /usr/share/applications/tessarine.desktop \
         /usr/share/applications/screensavers/tessarine.desktop \
         /usr/share/icons/hicolor/48x48/apps/tessarine.png /usr/share/icons/hicolor/256x256/apps/tessarine.png \
         /usr/share/man/man6/tessarine.6.gz /usr/share/man/man6/tessarine-replay.6.gz \
         /usr/share/doc/tessarine/copyright /usr/share/doc/tessarine/changelog.gz; do
    grep -qx "$f" "$work/list" || fail "the package lacks $f"
done
metainfo=$(ls "$work"/root/usr/share/metainfo/*.metainfo.xml 2>/dev/null)
[ -n "$metainfo" ] || fail "the package has no AppStream description"
# The machine-readable copyright format, and a changelog dpkg can read.
head -n1 "$work/root/usr/share/doc/tessarine/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
zcat "$work/root/usr/share/doc/tessarine/changelog.gz" >"$work/changelog"
version=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
    fail "the changelog's newest entry is not $version"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the AppStream description has no release $version"

echo "--- appstreamcli validate --no-net"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "the AppStream description does not validate"
echo "--- desktop-file-validate"
desktop-file-validate "$work/root/usr/share/applications/tessarine.desktop" ||
    fail "tessarine.desktop does not validate"
# Only a hint is expected: the Screensaver category is not one of a menu's main ones.
out=$(desktop-file-validate "$work/root/usr/share/applications/screensavers/tessarine.desktop")
echo "$out"
! grep -v ': hint: ' <<<"$out" | grep -q . || fail "the screen-saver entry does not validate"
echo "ok [dist.lint]"

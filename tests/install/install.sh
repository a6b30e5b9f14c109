#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there.
# Usage: install.sh BUILD-DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/tessarine bin/tessarine-replay share/applications/tessarine.desktop \
         share/icons/hicolor/48x48/apps/tessarine.png share/icons/hicolor/256x256/apps/tessarine.png \
         share/xscreensaver/config/tessarine.xml; do
    [ -e "$prefix/$f" ] || { echo "missing after install: $f" >&2; exit 1; }
done
[ -x "$prefix/bin/tessarine" ] || { echo "tessarine is not executable" >&2; exit 1; }
size=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/48x48/apps/tessarine.png")
[ "$size" = 48x48 ] || { echo "the 48x48 icon is $size" >&2; exit 1; }
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/tessarine.desktop"
fi
# The screen-saver description names the program and starts it the way the daemon does.
xml=$prefix/share/xscreensaver/config/tessarine.xml
grep -q '<screensaver name="tessarine" _label="Tessarine">' "$xml" &&
    grep -q '<command arg="--root"/>' "$xml" && grep -q '<_description>' "$xml" &&
    grep -q '</screensaver>' "$xml" || { echo "the xscreensaver description is incomplete" >&2; exit 1; }
printf 'screen 64 48\ntick\n' | "$prefix/bin/tessarine-replay" >/dev/null
echo "install ok"

#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there.
# Usage: install.sh BUILD-DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/tessarine bin/tessarine-replay share/applications/tessarine.desktop \
         libexec/xscreensaver/tessarine share/applications/screensavers/tessarine.desktop \
         share/icons/hicolor/48x48/apps/tessarine.png share/icons/hicolor/256x256/apps/tessarine.png \
         share/xscreensaver/config/tessarine.xml; do
    [ -e "$prefix/$f" ] || { echo "missing after install: $f" >&2; exit 1; }
done
[ -x "$prefix/bin/tessarine" ] || { echo "tessarine is not executable" >&2; exit 1; }
size=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/48x48/apps/tessarine.png")
[ "$size" = 48x48 ] || { echo "the 48x48 icon is $size" >&2; exit 1; }
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/tessarine.desktop"
    # Only a hint is expected: the Screensaver category is not one of a menu's main ones.
    desktop-file-validate "$prefix/share/applications/screensavers/tessarine.desktop" |
        { ! grep -v ': hint: '; }
fi
# The hack is a relative link to the program, so the tree still works where it is moved.
hack=$prefix/libexec/xscreensaver/tessarine
[ -L "$hack" ] && [ "$(readlink "$hack")" = ../../bin/tessarine ] ||
    { echo "the hack is not a link to ../../bin/tessarine: $(ls -l "$hack")" >&2; exit 1; }
"$hack" --help | grep -q -- '--speed' || { echo "the hack does not run" >&2; exit 1; }
# The screen savers that list .desktop entries start the hack in the window they pass.
entry=$prefix/share/applications/screensavers/tessarine.desktop
grep -qx 'Exec=tessarine --root' "$entry" && grep -q '^Categories=.*Screensaver;' "$entry" ||
    { echo "the screen-saver entry does not start the hack" >&2; exit 1; }
# The screen-saver description names the program and starts it the way the daemon does.
xml=$prefix/share/xscreensaver/config/tessarine.xml
grep -q '<screensaver name="tessarine" _label="Tessarine">' "$xml" &&
    grep -q '<command arg="--root"/>' "$xml" && grep -q '<_description>' "$xml" &&
    grep -q '</screensaver>' "$xml" || { echo "the xscreensaver description is incomplete" >&2; exit 1; }
# Its speed slider passes the option the program takes.
grep -q '<number id="speed" type="slider" arg="--speed %"' "$xml" && grep -q 'low="1" high="100" default="100"' "$xml" ||
    { echo "the xscreensaver description has no speed slider" >&2; exit 1; }
if command -v xmllint >/dev/null; then xmllint --noout "$xml"; fi
printf 'screen 64 48\ntick\n' | "$prefix/bin/tessarine-replay" >/dev/null
echo "install ok"

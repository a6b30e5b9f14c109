# Sourced by the wine tests. A quiet wine on the prefix that `prefix.sh setup` made:
# - the 64-bit loader of Debian's wine64 package, called directly (the `wine` wrapper warns
#   about the missing 32-bit part);
# - no debug output, no .NET or HTML engine installer prompts, no menu entries in $HOME.
# Needs TESSARINE_WINE_STATE: the file that holds the prefix's path.
wine64=${TESSARINE_WINE64:-/usr/lib/wine/wine64}
wineserver=${TESSARINE_WINESERVER:-/usr/lib/wine/wineserver}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

use_prefix() {
    [ -s "${TESSARINE_WINE_STATE:?}" ] || { echo "no wine prefix: run the wine.prefix test first" >&2; exit 1; }
    WINEPREFIX=$(cat "$TESSARINE_WINE_STATE")
    export WINEPREFIX
    [ -d "$WINEPREFIX" ] || { echo "the wine prefix $WINEPREFIX is gone" >&2; exit 1; }
}

# The display of the end-to-end cases, made by `prefix.sh setup`.
use_display() {
    local file
    file=$(dirname "$WINEPREFIX")/display
    [ -s "$file" ] || { echo "no display for the wine tests: run the wine.prefix test first" >&2; exit 1; }
    DISPLAY=":$(head -n1 "$file")"
    export DISPLAY
}

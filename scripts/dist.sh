#!/usr/bin/env bash
# Builds the release files into OUT-DIR (default dist/): the Debian package, the Windows
# installer and zip, the web bundle, and SHA256SUMS over them.
#
#   scripts/dist.sh [OUT-DIR]       (make dist)
#
# The builds go to build/dist/{linux,windows,web} (DIST_BUILD names another folder). The .deb,
# .zip and .tar.gz are the same bytes wherever and whenever they are built from the same commit:
# every time stamp in them is the commit's (SOURCE_DATE_EPOCH), no build path gets into the
# programs, and the archives list their files in one order with one owner.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/dist}" && cd "${1:-$root/dist}" && pwd)
build=${DIST_BUILD:-$root/build/dist}
jobs=${JOBS:-$(nproc)}
cd "$root"

umask 022
export TZ=UTC LC_ALL=C.UTF-8
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) ||
        { echo "dist: not a git checkout: set SOURCE_DATE_EPOCH" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
version=$(sed -n 's/^project(Tessarine VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "dist: no version in CMakeLists.txt" >&2; exit 1; }
mkdir -p "$build"
stage=$(mktemp -d "$build/stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT

# The compilers see the sources as "." and the build folders by their names under it.
prefix_map="-ffile-prefix-map=$build=build -ffile-prefix-map=$root=."
# Every file that goes into an archive gets the commit's time.
stamp() { find "$@" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +; }

# ---- Linux: the Debian package, by CPack -------------------------------------------------------
# Debian's hardening flags (without -g: the programs are stripped).
cflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS | sed 's/\(^\| \)-g\( \|$\)/ /') $prefix_map"
ldflags="$(dpkg-buildflags --get LDFLAGS) -Wl,-z,now"
cmake -S . -B "$build/linux" -DCMAKE_BUILD_TYPE=Release -DTESSARINE_WERROR=ON \
    -DTESSARINE_TESTS=OFF -DTESSARINE_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
    -DCMAKE_CXX_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build/linux" -j "$jobs" --target tessarine tessarine-replay packaging_files
(cd "$build/linux" && cpack -G DEB -B "$stage/deb" >/dev/null)
cp "$stage/deb/tessarine_${version}_amd64.deb" "$out/"

# ---- Windows: the programs, the zip and the installer -----------------------------------------
cmake -S . -B "$build/windows" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DTESSARINE_WERROR=ON -DTESSARINE_TESTS=OFF -DTESSARINE_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$prefix_map" >/dev/null
cmake --build "$build/windows" -j "$jobs" --target tessarine tessarine-saver tessarine-replay
zipdir=$stage/tessarine-$version-windows-x64
mkdir -p "$zipdir"
cp "$build/windows/tessarine.exe" "$build/windows/tessarine.scr" "$build/windows/tessarine-replay.exe" "$zipdir/"
# Notepad's line ends.
sed "s/@VERSION@/$version/; s/\$/\r/" packaging/windows/README.txt > "$zipdir/README.txt"
stamp "$zipdir"
rm -f "$out/tessarine-$version-windows-x64.zip"
# -X: no owner ids or extra time fields; names in a fixed order.
(cd "$stage" && find "tessarine-$version-windows-x64" -print | sort |
    zip -X -q -D "$out/tessarine-$version-windows-x64.zip" -@)
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DPROGRAMS="$zipdir" -DICON="$root/data/icons/tessarine.ico" \
    -DOUTFILE="$out/tessarine-$version-setup.exe" packaging/windows/tessarine.nsi

# ---- Web: the page's files --------------------------------------------------------------------
# Debian's emscripten wants its JavaScript tools' acorn from /usr/share/nodejs.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
webdir=$stage/tessarine-$version-web
emcmake cmake -S . -B "$build/web" -DCMAKE_BUILD_TYPE=Release -DTESSARINE_WERROR=ON \
    -DTESSARINE_WEB=ON -DTESSARINE_SDL=OFF -DTESSARINE_TESTS=OFF -DTESSARINE_BENCH=OFF \
    -DTESSARINE_TOOLS=OFF -DTESSARINE_WEB_DIR="$build/web/page" -DCMAKE_CXX_FLAGS="$prefix_map" >/dev/null
cmake --build "$build/web" -j "$jobs" --target tessarine-files
# The page's folder as the build made it: the page, its program, its manifest and icon, and the
# service worker that keeps it working offline.
mkdir -p "$webdir"
cp "$build/web/page/"* "$webdir/"
chmod 0644 "$webdir"/*
stamp "$webdir"
tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner --format=gnu \
    -C "$stage" -cf - "tessarine-$version-web" | gzip -9n > "$out/tessarine-$version-web.tar.gz"

# ---- Checksums --------------------------------------------------------------------------------
(cd "$out" && sha256sum "tessarine_${version}_amd64.deb" "tessarine-$version-setup.exe" \
    "tessarine-$version-windows-x64.zip" "tessarine-$version-web.tar.gz" > SHA256SUMS)
cat "$out/SHA256SUMS"
# Which commit these are, for the reproducibility test: only a checkout without changes is one.
if git -C "$root" diff --quiet HEAD -- 2>/dev/null && [ -z "$(git -C "$root" ls-files --others --exclude-standard)" ]; then
    git -C "$root" rev-parse HEAD >"$build/built-from"
else
    echo "changed" >"$build/built-from"
fi

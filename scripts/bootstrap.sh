#!/usr/bin/env bash
# Checks for the Debian packages a task needs and installs the missing ones when run as root;
# otherwise prints the command that would. Each argument names a group; `make run` asks only for
# what building and running need, `make test` and the cross builds add their own toolchains.
#
#   scripts/bootstrap.sh run [test] [web] [...]
set -euo pipefail

declare -A groups=(
    # Building and running the program: SDL and Xlib for X11, libwayland and libxkbcommon (and
    # the protocols' descriptions, turned into C by wayland-scanner) for the native Wayland host.
    [run]="cmake make g++ pkg-config libsdl2-dev libx11-dev libxrandr-dev libxinerama-dev libwayland-dev
           libxkbcommon-dev wayland-protocols"
    # The native test suite: unit, end-to-end under Xvfb (Xephyr for resolution changes, the
    # xscreensaver daemon for the screen-saver mode), sanitizers, fuzzing, benchmarks. The core
    # X fonts are for SDL's message box, which cannot open on a server with only its built-in
    # font; Xvfb merely recommends them, and recommends are not installed here. The Wayland tests
    # run a headless sway, screenshot it with grim and type with wtype, and weston as a compositor
    # without the layer shell. swayidle and xautolock are the idle daemons that start --saver.
    # Pillow (python3-pil) reads the replay tool's animated PNGs.
    [test]="libgtest-dev libbenchmark-dev libmpfr-dev libx11-dev xvfb xauth xfonts-base xdotool
            x11-apps x11-utils x11-xserver-utils xserver-xephyr xscreensaver imagemagick procps clang
            libclang-rt-14-dev desktop-file-utils xprintidle python3-pil
            sway grim wtype weston swayidle xautolock"
    # The browser page: the WebAssembly toolchain. Node.js and npm are checked by their commands
    # below, as they may come from elsewhere.
    [web]="emscripten"
    # The page's tests: the three browser engines they drive (Chromium and Firefox ESR through
    # puppeteer-core, WebKitGTK's MiniBrowser through WebKitWebDriver, in Xvfb).
    [web-test]="chromium firefox-esr webkit2gtk-driver xvfb xauth"
    # The Windows programs: the mingw-w64 cross compiler, and wine to test them (the 64-bit
    # loader comes with wine64).
    [windows]="cmake make g++-mingw-w64-x86-64 wine wine64"
    # The release files (make dist): the Debian package by CPack (dpkg-shlibdeps for its
    # dependencies, dpkg-buildflags for Debian's hardening), the Windows installer by NSIS, the
    # zip; and what judges them: lintian, appstreamcli, desktop-file-validate, man to render the
    # pages.
    [dist]="cmake make g++ dpkg-dev nsis zip lintian appstream desktop-file-utils man-db"
    # The cross builds `make test` checks against native: ARM64 (run under qemu) and
    # WebAssembly (Debian's emscripten, run under node).
    [cross]="g++-aarch64-linux-gnu qemu-user emscripten"
)

missing=()
for group in "${@:-run}"; do
    if [ -z "${groups[$group]+x}" ]; then
        echo "bootstrap: unknown package group '$group' (known: ${!groups[*]})" >&2
        exit 2
    fi
    for p in ${groups[$group]}; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
            missing+=("$p")
        fi
    done
done
# Any node will do (one from outside Debian may be installed under another package name).
for group in "${@:-run}"; do
    if [ "$group" = cross ] && ! command -v node > /dev/null; then
        missing+=(nodejs)
    fi
done

# A node (and npm) from another source serves as well as Debian's; Debian's packages would
# conflict with it, so they are asked for only when there is none.
for group in "$@"; do
    if [ "$group" = web ] || [ "$group" = web-test ]; then
        command -v node >/dev/null 2>&1 || missing+=(nodejs)
        command -v npm >/dev/null 2>&1 || missing+=(npm)
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "bootstrap: missing packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    echo "bootstrap: run this as root, or install them yourself:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# Another apt-get (an unattended upgrade, a second bootstrap) may hold the lock for a while.
apt-get -o DPkg::Lock::Timeout=900 update -qq
apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"

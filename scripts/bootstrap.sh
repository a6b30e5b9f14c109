#!/usr/bin/env bash
# Checks for the Debian packages that building, running and testing Tessarine need, and installs
# the missing ones when run as root; otherwise prints the command that would.
set -euo pipefail

packages=(cmake make g++ pkg-config libsdl2-dev libgtest-dev libbenchmark-dev libpng-dev
          xvfb xauth xdotool x11-apps imagemagick clang libclang-rt-14-dev desktop-file-utils)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing+=("$p")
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
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"

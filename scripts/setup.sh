#!/usr/bin/env bash
# Installs the Debian packages the project builds with, when any is missing. Safe to run again.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    libsdl2-dev libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
    nlohmann-json3-dev nettle-dev libcurl4-openssl-dev libpng-dev libgif-dev libvorbis-dev libfreetype-dev
    fonts-texgyre fonts-noto-core fonts-noto-cjk
    libgtest-dev libgmock-dev libbenchmark-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

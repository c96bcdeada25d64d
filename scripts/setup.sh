#!/usr/bin/env bash
# Installs the Debian packages the project builds with, when any is missing, and the decimal-comma locale that a
# test of the JSON layer switches to. Safe to run again.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache python3
    clang-14 libclang-rt-14-dev
    libsdl2-dev libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
    nlohmann-json3-dev nettle-dev libcurl4-openssl-dev libpng-dev libgif-dev libvorbis-dev libfreetype-dev
    fonts-texgyre fonts-noto-core fonts-noto-cjk
    libgtest-dev libgmock-dev libbenchmark-dev libboost-graph-dev libharfbuzz-dev
    xvfb xdotool imagemagick
    locales
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A locale whose decimal separator is a comma, so that the test of number parsing under another process locale
# runs instead of skipping.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
    echo "setup: generating the de_DE.UTF-8 locale"
    if grep -q '^# *de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        "${sudo_cmd[@]}" sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    elif ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        echo 'de_DE.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    fi
    "${sudo_cmd[@]}" locale-gen >/dev/null
fi

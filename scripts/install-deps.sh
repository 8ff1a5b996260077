#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, only those that are missing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    libgtest-dev googletest libbenchmark-dev
    libpng-dev zlib1g-dev libx11-dev libxtst-dev libsndfile1-dev
    xvfb xauth x11-apps imagemagick
    python3 python3-pil fonts-dejavu-core
    locales clang-14 libclang-rt-14-dev
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 libz-mingw-w64-dev dpkg-dev
    wine wine32:i386 wine64
    amsynth
    lv2-dev liblilv-dev lilv-utils sordi
)

sudo_if_needed() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# wine32 is an i386 package.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    sudo_if_needed dpkg --add-architecture i386
    need_update=1
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ] || [ -n "${need_update:-}" ]; then
    echo "Installing: ${missing[*]}"
    sudo_if_needed apt-get update -q
    sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# Real hosts: Ardour (its plug-in scanner and its headless Lua session), Qtractor (its CLAP
# scanner), and LMMS, whose VeSTige instrument hosts Windows plug-ins through wine. VeSTige
# exists only in the 32-bit LMMS, which replaces an amd64 one. Their recommended packages are a
# whole desktop.
hosts=()
for package in ardour qtractor lmms:i386 lmms-vst-server:i386; do
    installed "$package" || hosts+=("$package")
done
if [ ${#hosts[@]} -gt 0 ]; then
    echo "Installing: ${hosts[*]}"
    sudo_if_needed apt-get update -q
    sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
        --no-install-recommends "${hosts[@]}"
fi

# The number-text tests also run under a decimal-comma locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    sudo_if_needed sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen ||
        echo 'de_DE.UTF-8 UTF-8' | sudo_if_needed tee -a /etc/locale.gen >/dev/null
    sudo_if_needed locale-gen
fi

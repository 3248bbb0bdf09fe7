#!/usr/bin/env bash
# Installs what building, running and testing the intro needs on Debian.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format llvm
  libpng-dev libx11-dev libxrandr-dev libxft-dev libfontconfig-dev libxss-dev libxext-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri mesa-utils
  libgtest-dev libgmock-dev libbenchmark-dev libdbus-1-dev
  xvfb xdotool openbox x11-xserver-utils x11-utils xserver-xorg-core xserver-xorg-video-dummy
  fonts-liberation fonts-dejavu-core fonts-wine
  mingw-w64 wine wine64 binutils-mingw-w64-x86-64
  python3 python3-dbusmock dbus
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

run_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
export DEBIAN_FRONTEND=noninteractive
run_root apt-get update -q
run_root apt-get install -y -q --no-install-recommends "${missing[@]}"

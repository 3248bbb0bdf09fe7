#!/usr/bin/env bash
# Installs what building, running and testing the intro needs on Debian.
# Idempotent: packages already present are left alone.
set -euo pipefail

# Everything the build, the run command and every test use, on a minimal
# Debian 12 or 13 (recommended packages are not installed, so nothing here may
# rely on them). Names are the unversioned ones both releases have, so the
# list outlives the next compiler: libclang-rt-dev is libFuzzer's runtime for
# the release's own clang.
packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-dev llvm clang-format
  libpng-dev libx11-dev libxrandr-dev libxft-dev libfontconfig-dev libxss-dev libxext-dev
  libxfixes-dev libxres-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev libdbus-1-dev
  xvfb xdotool openbox xserver-xorg-core xserver-xorg-video-dummy
  weston xwayland sway grim x11-xserver-utils
  fonts-liberation fonts-dejavu-core fonts-wine
  mingw-w64 wine wine64 binutils-mingw-w64-x86-64 unzip file
  python3 python3-dbusmock dbus
  lintian desktop-file-utils appstream man-db
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

run_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
export DEBIAN_FRONTEND=noninteractive
run_root apt-get -o DPkg::Lock::Timeout=600 update -q
run_root apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs what the intro needs on Debian 12 or 13, with apt-get (as root, or
# through sudo). Idempotent: packages already present are left alone.
#
#   tools/setup-debian.sh          everything: building, running and every test
#                                  (the Windows cross-build, Wine, Xorg, the
#                                  Wayland compositors, the desktops GNOME, KDE
#                                  Plasma, Xfce and i3, clang's fuzzer runtime,
#                                  FFmpeg's libraries for intro-record,
#                                  Emscripten and Chromium for the web build)
#   tools/setup-debian.sh --run    only what building and running the program
#                                  and its sample pictures needs (the linux-run
#                                  preset), and Xvfb and xdotool for
#                                  tools/run-intro.sh --virtual-screen
#   tools/setup-debian.sh --web    what --run installs, and Emscripten and
#                                  Python for tools/serve-web.sh, which builds
#                                  the web page and serves it
#   tools/setup-debian.sh --help   prints this
set -euo pipefail
# shellcheck source=tools/command-line.sh
. "$(dirname "$0")/command-line.sh"

only_run=0
web=0
for argument in "$@"; do
  case "$argument" in
  --help)
    print_usage
    exit 0
    ;;
  --run) only_run=1 ;;
  --web)
    only_run=1
    web=1
    ;;
  *) refuse_argument "unknown argument '$argument'" ;;
  esac
done

# On a minimal Debian 12 or 13 (recommended packages are not installed, so
# nothing here may rely on them). Names are the unversioned ones both releases
# have, so the lists outlive the next compiler.

# Building and running: the compilers, llvm-rc for the resource script, the
# libraries the layer links, Mesa's software renderer, Liberation Sans, the
# dialog's Arial, and for the recorder Mesa's EGL and FFmpeg's libraries.
run_packages=(
  build-essential cmake ninja-build pkg-config llvm
  libpng-dev libx11-dev libxrandr-dev libxft-dev libfontconfig-dev libxss-dev libxext-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri libdbus-1-dev
  fonts-liberation
  xvfb xdotool
)
# The web page: its compiler, and Python's own web server to serve it.
web_packages=(emscripten python3)
# The tests, benchmarks, fuzzer and recorder on top: the fuzzer is built with
# clang, and libclang-rt-dev is libFuzzer's runtime for the release's own clang;
# intro-record renders through EGL and writes through FFmpeg's libraries. The
# desktops run headless in the tests: GNOME's shell with its session manager
# and screen-saver proxy (the keep-awake chain), KWin on Wayland and X11 with
# the protocol a test types and clicks through and the Breeze decoration (its
# only one that loads without Plasma: without it there is no title bar or
# close box), xfwm4 with its panel, and i3. The web build compiles with
# Emscripten and is tested in headless Chromium, driven through its
# WebDriver by Selenium, its frames compared with the recorder's through PIL;
# the recorder's bench captures the running intro with FFmpeg's own tool,
# reading the seed it drew with gdb.
test_packages=(
  clang libclang-rt-dev clang-format
  libegl-dev libegl-mesa0 libavformat-dev libavcodec-dev libavfilter-dev libswscale-dev
  libavutil-dev
  libxfixes-dev libxres-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  openbox xserver-xorg-core xserver-xorg-video-dummy
  weston xwayland sway grim x11-xserver-utils
  fonts-dejavu-core fonts-wine
  mingw-w64 wine wine64 binutils-mingw-w64-x86-64 unzip file
  python3 python3-dbusmock dbus
  gnome-shell gnome-session-bin gnome-settings-daemon libglib2.0-bin python3-dbus
  kwin-wayland kwin-x11 kwin-style-breeze plasma-wayland-protocols libwayland-dev
  xfwm4 xfce4-panel i3-wm
  lintian desktop-file-utils appstream man-db
  "${web_packages[@]}" chromium chromium-driver python3-selenium python3-pil ffmpeg gdb
)
# The tests' packages that one release has and the other has not, installed
# where the archive offers them: Plasma 6 (Debian 13) runs the global
# shortcuts, Alt+F4 among them, in a daemon of their own, which KWin 5 (Debian
# 12) holds itself.
test_packages_where_offered=(kglobalacceld)
packages=("${run_packages[@]}")
[ "$web" -eq 0 ] || packages+=("${web_packages[@]}")
offered=()
if [ "$only_run" -eq 0 ]; then
  packages+=("${test_packages[@]}")
  offered=("${test_packages_where_offered[@]}")
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
# Those the archive lists as it is known here; after an update, again.
missing_offered() {
  for p in "${offered[@]}"; do
    installed "$p" || ! apt-cache show "$p" >/dev/null 2>&1 || echo "$p"
  done
}
mapfile -t extra < <(missing_offered)
[ ${#missing[@]} -eq 0 ] && [ ${#extra[@]} -eq 0 ] && exit 0

run_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
export DEBIAN_FRONTEND=noninteractive
run_root apt-get -o DPkg::Lock::Timeout=600 update -q
mapfile -t extra < <(missing_offered)
run_root apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends \
  "${missing[@]}" "${extra[@]}"

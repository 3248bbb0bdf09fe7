#!/usr/bin/env bash
# Remakes docs/intro-preview.webp, the README's animated preview: one
# transition of the sample pictures, recorded by intro-record with no display
# (five seconds from half a second into the first slide, 20 frames per second,
# a seed whose rose has seven deep petals).
#
#   tools/make-preview.sh [--build DIR]
#   tools/make-preview.sh --help        prints this
#
#   --build DIR   the build folder (default build/linux)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/command-line.sh
. "$top/tools/command-line.sh"

build="$top/build/linux"
while [ $# -gt 0 ]; do
  case "$1" in
  --help)
    print_usage
    exit 0
    ;;
  --build)
    require_build_folder "${2-}"
    build=$(cd "$2" && pwd)
    shift 2
    ;;
  *) refuse_argument "unknown argument '$1'" ;;
  esac
done
recorder="$build/intro-record"
[ -x "$recorder" ] && [ -d "$build/pictures" ] || {
  echo "make-preview: no $recorder or sample pictures; build first: cmake --preset linux && cmake --build --preset linux" >&2
  exit 1
}
env -u DISPLAY "$recorder" --overwrite --seed 54838 --from 0.5 --seconds 5 --fps 20 \
  --pictures "$build/pictures" "$top/docs/intro-preview.webp" >/dev/null
echo "make-preview: docs/intro-preview.webp, $(stat -c %s "$top/docs/intro-preview.webp") bytes"

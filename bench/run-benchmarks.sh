#!/usr/bin/env bash
# Runs the benchmarks of a Linux build with tests (the linux preset) on a
# private Xvfb and prints their figures, after a line saying when and on what:
# the program's frames over the layer, the same pattern on bare GLX (both with
# swap interval 1 asked for), loading the five pictures with their mipmaps, and
# the memory one picture costs (one of 16384 x 16384 needs about 4 GB free).
#
#   bench/run-benchmarks.sh [--seconds N] [--build DIR]
#   bench/run-benchmarks.sh --help        prints this
#
#   --seconds N   how long each frame variant runs (default 12)
#   --build DIR   the build folder (default build/linux)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/command-line.sh
. "$top/tools/command-line.sh"
# shellcheck source=tools/private-xvfb.sh
. "$top/tools/private-xvfb.sh"
# shellcheck source=tools/temporary-directory.sh
. "$top/tools/temporary-directory.sh"

build="$top/build/linux"
seconds=12
while [ $# -gt 0 ]; do
  case "$1" in
  --help)
    print_usage
    exit 0
    ;;
  --seconds)
    require_whole_number --seconds "${2-}"
    seconds=$2
    shift 2
    ;;
  --build)
    require_build_folder "${2-}"
    build=$(cd "$2" && pwd)
    shift 2
    ;;
  *) refuse_argument "unknown argument '$1'" ;;
  esac
done
for program in frame/frame_bench frame/bare_gl_bench bitmap/bench_bitmap_load picture_memory/bench_picture_memory; do
  [ -x "$build/bench/$program" ] || {
    echo "run-benchmarks: no $build/bench/$program; build with tests first: cmake --preset linux && cmake --build --preset linux" >&2
    exit 1
  }
done

start_private_xvfb
# The benchmarks' pictures go in a directory of the script's, whatever ends them.
make_temporary_directory benchmarks
export TMPDIR=$made_temporary_directory
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) of $(nproc --all) cores of ${cpu:-an unnamed CPU}, Debian $(cat /etc/debian_version 2>/dev/null || echo '?'), Xvfb"
(cd "$build/pictures" && BENCH_SECONDS=$seconds "$build/bench/frame/frame_bench")
"$build/bench/frame/bare_gl_bench" "$seconds"
"$build/bench/bitmap/bench_bitmap_load"
"$build/bench/picture_memory/bench_picture_memory"

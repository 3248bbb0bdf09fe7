#!/usr/bin/env bash
# Times intro-record over one whole cycle of the intro (50 s, 800 x 600, 60
# frames per second, H.264) with no display, on all the cores this shell may
# use and on two (taskset -c 0,1), and prints each time as a ratio to the
# cycle's own 50 s, after a line saying when and on what (and how busy the
# machine was: the load average).
#
#   bench/run-recorder-bench.sh [--seconds N] [--build DIR]
#   bench/run-recorder-bench.sh --help        prints this
#
#   --seconds N   how much of the intro to record (default 50, one cycle)
#   --build DIR   the build folder (default build/linux)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/command-line.sh
. "$top/tools/command-line.sh"
# shellcheck source=tools/temporary-directory.sh
. "$top/tools/temporary-directory.sh"

build="$top/build/linux"
seconds=50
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
recorder="$build/intro-record"
[ -x "$recorder" ] || {
  echo "run-recorder-bench: no $recorder; build first: cmake --preset linux && cmake --build --preset linux" >&2
  exit 1
}
make_temporary_directory recorder-bench
work=$made_temporary_directory

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) of $(nproc --all) cores of ${cpu:-an unnamed CPU}, Debian $(cat /etc/debian_version 2>/dev/null || echo '?'), load $(cut -d' ' -f1 /proc/loadavg)"

# Wall time of one recording, the command before the recorder's (if any) in "$@".
record() {
  local started ended
  started=$(date +%s.%N)
  (cd "$build/pictures" && env -u DISPLAY "$@" "$recorder" --seed 1 --seconds "$seconds" --overwrite \
    "$work/cycle.mp4" >/dev/null)
  ended=$(date +%s.%N)
  awk -v a="$started" -v b="$ended" -v s="$seconds" \
    'BEGIN { printf "%.1f s, %.2f x real time\n", b - a, (b - a) / s }'
}

printf '%s' "intro-record, ${seconds} s at 800 x 600, 60 fps, H.264, all $(nproc) cores: "
record
printf '%s' "intro-record, ${seconds} s at 800 x 600, 60 fps, H.264, 2 cores (taskset -c 0,1): "
record taskset -c 0,1

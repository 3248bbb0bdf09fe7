#!/usr/bin/env bash
# Times intro-record with no display in every kind of output (.mp4, .webm,
# .mkv, .webp, .gif and --frames; 800 x 600, 60 frames per second, --seed 7)
# on all the cores this shell may use and on the first two of them, three
# runs of each side by side, and prints for each the median run's wall time,
# that time over the recording's own length (x real time), the CPU seconds
# of the rendering processes and of the encoding (the recorder's own
# process), their sum over the cores (the floor: every core busy all along),
# the wall time over the floor (1.00 at the floor) and the output's bytes.
# Then it captures the running intro on a private Xvfb with FFmpeg's x11grab
# for as long, on the same cores, and matches every captured frame to the
# recorder's nearest one of the same seed (read with gdb as the intro seeds
# its generator): the frames the capture repeated and skipped. The first line says when, on what and how busy the machine
# was (the load average). Pin it with taskset to choose the cores.
#
#   bench/run-recorder-bench.sh [--seconds N] [--runs N] [--build DIR] [--no-capture]
#   bench/run-recorder-bench.sh --help        prints this
#
#   --seconds N    how much of the intro to record (default 50, one cycle)
#   --runs N       runs of each format and core count (default 3)
#   --build DIR    the build folder (default build/linux)
#   --no-capture   only the recorder
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/command-line.sh
. "$top/tools/command-line.sh"
# shellcheck source=tools/temporary-directory.sh
. "$top/tools/temporary-directory.sh"

build="$top/build/linux"
seconds=50
runs=3
capture=1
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
  --runs)
    require_whole_number --runs "${2-}"
    runs=$2
    shift 2
    ;;
  --build)
    require_build_folder "${2-}"
    build=$(cd "$2" && pwd)
    shift 2
    ;;
  --no-capture)
    capture=0
    shift
    ;;
  *) refuse_argument "unknown argument '$1'" ;;
  esac
done
[ "$seconds" -ge 1 ] || refuse_argument "--seconds takes 1 or more"
[ "$runs" -ge 1 ] || refuse_argument "--runs takes 1 or more"
recorder="$build/intro-record"
[ -x "$recorder" ] || {
  echo "run-recorder-bench: no $recorder; build first: cmake --preset linux && cmake --build --preset linux" >&2
  exit 1
}
make_temporary_directory recorder-bench
work=$made_temporary_directory

# The cores this shell may run on, and the first two of them.
all_cores=$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0)))))')
two_cores=$(echo "$all_cores" | cut -d, -f1,2)
count_all=$(echo "$all_cores" | tr , '\n' | wc -l)
core_sets=("$two_cores")
[ "$count_all" -le 2 ] || core_sets+=("$all_cores")

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), cores $all_cores ($count_all of $(nproc --all)) of ${cpu:-an unnamed CPU}, Debian $(cat /etc/debian_version 2>/dev/null || echo '?'), load $(cut -d' ' -f1 /proc/loadavg)"
echo "intro-record --seed 7 --seconds $seconds: $((seconds * 60)) frames of 800 x 600, median of $runs runs"

outputs=(mp4 webm mkv webp gif frames)
# One run: "output cores wall own children bytes" appended to $work/runs.
record() {
  local output=$1 cores=$2 target measured
  if [ "$output" = frames ]; then
    target=(--frames "$work/frames")
  else
    target=("$work/take.$output")
  fi
  measured=$(cd "$build/pictures" && "$top/bench/recorder_cpu.py" taskset -c "$cores" env -u DISPLAY \
    "$recorder" --seed 7 --seconds "$seconds" --overwrite "${target[@]}" 2>/dev/null)
  echo "$output $cores $measured $(du -sb "${target[-1]}" | cut -f1)" >>"$work/runs"
  rm -rf "${target[-1]}"
}
# Side by side: each run goes through every output and core count once.
for _ in $(seq "$runs"); do
  for output in "${outputs[@]}"; do
    for cores in "${core_sets[@]}"; do
      record "$output" "$cores"
    done
  done
done
printf '%-8s %-14s %8s %7s %8s %8s %7s %6s %11s\n' output cores wall "x real" render encode floor ratio bytes
python3 - "$work/runs" "$seconds" <<'SUMMARY'
import sys
from collections import defaultdict
seconds = float(sys.argv[2])
runs = defaultdict(list)
order = []
for line in open(sys.argv[1]):
    output, cores, wall, own, children, size = line.split()
    if (output, cores) not in runs:
        order.append((output, cores))
    runs[(output, cores)].append((float(wall), float(own), float(children), int(size)))
for output, cores in order:
    taken = sorted(runs[(output, cores)])
    wall, own, children, size = taken[len(taken) // 2]
    count = len(cores.split(","))  # listed one by one
    floor = (own + children) / count
    spread = f"{taken[0][0]:.1f}-{taken[-1][0]:.1f}"
    print(f"{output:8} {cores:14} {wall:7.1f}s {wall / seconds:6.2f}x {children:7.1f}s {own:7.1f}s "
          f"{floor:6.1f}s {wall / floor:6.2f} {size:11d}  (wall {spread} s)")
SUMMARY
echo "render: CPU of the rendering processes; encode: of the recorder's own process (its"
echo "encoder, reading the frames, decoding the pictures once); floor: their sum over the cores"

[ "$capture" -eq 1 ] || exit 0
# shellcheck source=tools/private-xvfb.sh
. "$top/tools/private-xvfb.sh"
intro="$build/intro"
facts="$build/tools/intro_facts/intro_facts"
for tool in ffmpeg xdotool gdb; do
  command -v "$tool" >/dev/null || {
    echo "run-recorder-bench: no $tool for the capture of the running intro" >&2
    exit 1
  }
done
if [ ! -x "$intro" ] || [ ! -x "$facts" ]; then
  echo "run-recorder-bench: no $intro or $facts to capture" >&2
  exit 1
fi
# The window captions and control places (setup_dialog_caption, control_ID, ...).
eval "$("$facts")"
eval "$(sed -n 's/^#define \(IDC_[A-Z_]*\) \([0-9]*\)$/\1=\2/p' "$top/resources/resource_ids.h")"
start_private_xvfb
# Small grey pictures of the frames, to match: as the frames' picture, not
# their exact pixels, so the same frame captured and recorded is the same.
thumbnail="scale=80:60:flags=area,format=gray"

# capture CORES: the intro run in a window, its seed read as it seeds its
# generator (a debugger's breakpoint, gone before the presentation starts),
# its presentation captured for $seconds s.
capture_intro() {
  local cores=$1 dialog presentation rect cx cy cw ch started ended seed
  # shellcheck disable=SC2016 # $rdi is the debugger's: srand's argument
  (cd "$build/pictures" && exec taskset -c "$cores" gdb -q -batch -ex 'break srand' -ex run \
    -ex 'printf "seed %u\n", $rdi' -ex delete -ex continue --args "$intro") >"$work/gdb.txt" 2>&1 &
  local debugger=$!
  # shellcheck disable=SC2154 # from intro_facts
  dialog=$(timeout 60 xdotool search --sync --name "^$setup_dialog_caption\$" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  for control in "$IDC_MODE_WINDOWED" "$IDC_RUN"; do
    rect="control_$control"
    read -r cx cy cw ch <<<"${!rect}"
    xdotool mousemove --sync $((X + cx + cw / 2)) $((Y + cy + ch / 2)) click 1
  done
  # shellcheck disable=SC2154 # from intro_facts
  presentation=$(timeout 60 xdotool search --sync --name "^$presentation_caption\$" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$presentation")"
  started=$(date +%s.%N)
  taskset -c "$cores" ffmpeg -v error -y -f x11grab -framerate 60 -video_size "${WIDTH}x${HEIGHT}" \
    -i "$DISPLAY+$X,$Y" -t "$seconds" -vf "$thumbnail" -f rawvideo "$work/captured.gray"
  ended=$(date +%s.%N)
  xdotool windowfocus --sync "$presentation" key Escape || true
  for _ in $(seq 100); do
    kill -0 "$debugger" 2>/dev/null || break
    sleep 0.1
  done
  kill "$debugger" 2>/dev/null || true
  wait "$debugger" 2>/dev/null || true
  seed=$(sed -n 's/^seed \([0-9]*\)$/\1/p' "$work/gdb.txt" | head -n 1)
  [ -n "$seed" ] || {
    echo "run-recorder-bench: the intro's seed was not read:" >&2
    cat "$work/gdb.txt" >&2
    exit 1
  }
  # The recorder's frames of that seed, from a little before the capture to a little after.
  (cd "$build/pictures" && env -u DISPLAY "$recorder" --seed "$seed" --seconds $((seconds + 5)) \
    --overwrite "$work/reference.mkv" >/dev/null 2>&1)
  ffmpeg -v error -y -i "$work/reference.mkv" -vf "$thumbnail" -f rawvideo "$work/recorded.gray"
  rm -f "$work/reference.mkv"
  printf '%s' "x11grab of the running intro (seed $seed), cores $cores: "
  awk -v a="$started" -v b="$ended" -v s="$seconds" \
    'BEGIN { printf "%.1f s, %.2f x real time; ", b - a, (b - a) / s }'
  python3 "$top/bench/match_captured_frames.py" 80 60 "$work/captured.gray" "$work/recorded.gray"
  rm -f "$work/captured.gray" "$work/recorded.gray"
}
for cores in "${core_sets[@]}"; do
  capture_intro "$cores"
done

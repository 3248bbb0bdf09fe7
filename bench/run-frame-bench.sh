#!/usr/bin/env bash
# Runs both frame benchmarks on a private Xvfb and prints their figures.
#   bench/run-frame-bench.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build/linux}
seconds=${2:-12}
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -noreset -nolisten tcp -screen 0 1024x768x24 -displayfd 3 3>"$fifo" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
display=$(timeout 20 head -n 1 "$fifo" || true)
rm -f "$fifo"
[ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
(cd "$build/pictures" && BENCH_SECONDS=$seconds "$build/bench/frame/frame_bench")
"$build/bench/frame/bare_gl_bench" "$seconds"

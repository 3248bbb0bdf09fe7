# shellcheck shell=bash
# Sourced by the scripts that show the intro or its benchmarks where nobody
# watches: a private Xvfb of 1024 x 768 at 24 bits, ended when the script ends.

# Starts it and points DISPLAY at it; says so on stderr and exits 1 when it
# does not start within 20 seconds.
start_private_xvfb() {
  local fifo display
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -noreset -nolisten tcp -screen 0 1024x768x24 -displayfd 3 3>"$fifo" 2>/dev/null &
  private_xvfb=$!
  trap 'kill "$private_xvfb" 2>/dev/null || true' EXIT
  display=$(timeout 20 head -n 1 "$fifo" || true)
  rm -f "$fifo"
  if [ -z "$display" ]; then
    echo "$(basename "$0"): Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=":$display"
}

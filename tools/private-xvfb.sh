# shellcheck shell=bash
# Sourced by the scripts that show the intro or its benchmarks where nobody
# watches: a private Xvfb of 1024 x 768 at 24 bits, ended when the script ends.

# Starts it and points DISPLAY at it; says so on stderr and exits 1 when it
# does not start within 20 seconds.
start_private_xvfb() {
  local display
  private_xvfb_fifo=$(mktemp -u "${TMPDIR:-/tmp}/intro-$$-xvfb-XXXXXX")
  mkfifo "$private_xvfb_fifo"
  Xvfb -noreset -nolisten tcp -screen 0 1024x768x24 -displayfd 3 3>"$private_xvfb_fifo" 2>/dev/null &
  private_xvfb=$!
  # Stopped with TERM, Xvfb removes its socket in /tmp/.X11-unix itself.
  trap 'kill "$private_xvfb" 2>/dev/null || true; rm -f "$private_xvfb_fifo"' EXIT
  display=$(timeout 20 head -n 1 "$private_xvfb_fifo" || true)
  rm -f "$private_xvfb_fifo"
  if [ -z "$display" ]; then
    echo "$(basename "$0"): Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=":$display"
}

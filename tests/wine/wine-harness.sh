#!/usr/bin/env bash
# Runs Windows programs under Wine for the tests, in a private prefix.
#
#   wine-harness.sh prefix            make the prefix unless it is ready (once, ~10 s)
#   wine-harness.sh run EXE [ARG...]  run EXE in the current directory; its exit code
#   wine-harness.sh stop              end every Wine process of the prefix
#
# INTRO_WINE_PREFIX names the prefix directory (required). `run` needs DISPLAY;
# INTRO_WINE_RUN_SECONDS bounds it (default 180). Every step has a time bound.
set -euo pipefail

: "${INTRO_WINE_PREFIX:?INTRO_WINE_PREFIX must name the prefix directory}"
export WINEPREFIX="$INTRO_WINE_PREFIX"
export WINEDEBUG=-all
# No .NET or HTML engine: their installers would be offered on first start.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
for tool in "$wine64" "$wineserver"; do
  [ -x "$tool" ] || { echo "wine-harness: $tool is missing (package wine64)" >&2; exit 2; }
done

make_prefix() {
  local ready="$WINEPREFIX/.intro-prefix-ready"
  [ -e "$ready" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Tests running side by side wait here for the one that makes the prefix.
  exec 9>"$WINEPREFIX.lock"
  timeout 300 flock 9 || { echo "wine-harness: prefix lock not granted" >&2; exit 1; }
  [ -e "$ready" ] && return 0
  rm -rf "$WINEPREFIX"
  # No display while booting: nothing to show, and no server to wait for.
  env -u DISPLAY timeout -k 5 180 "$wine64" wineboot -i >/dev/null 2>&1 ||
    { echo "wine-harness: wineboot failed or took too long" >&2; exit 1; }
  # Without a window manager every hide or destroy of a managed window stalls
  # for 2 s; unmanaged, Wine draws the captions itself.
  env -u DISPLAY timeout -k 5 60 "$wine64" reg add 'HKCU\Software\Wine\X11 Driver' \
    /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 ||
    { echo "wine-harness: setting the X11 driver to unmanaged failed" >&2; exit 1; }
  # Wine draws the caption buttons with Marlett; this build does not look in its
  # own font folder (package fonts-wine), so the prefix gets a copy.
  if [ -r /usr/share/wine/fonts/marlett.ttf ]; then
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
  # The registry reaches the disk when the server ends.
  timeout -k 5 60 "$wineserver" -w
  touch "$ready"
}

case "${1:-}" in
prefix)
  make_prefix
  ;;
run)
  shift
  [ $# -ge 1 ] || { echo "usage: wine-harness.sh run EXE [ARG...]" >&2; exit 2; }
  [ -e "$WINEPREFIX/.intro-prefix-ready" ] || make_prefix
  : "${DISPLAY:?run needs DISPLAY}"
  # For a scenario that waits in vain: when this start began, and whether a
  # server of an earlier one was still there.
  echo "wine-harness: run at $(date +%T.%N | cut -c1-12) on $DISPLAY; wineservers already running: $(pgrep -d ' ' -x wineserver || echo none)" >&2
  # exec: the caller's process is the bound, and the exit code is the program's
  # (124 when the bound ran out).
  exec timeout -k 5 "${INTRO_WINE_RUN_SECONDS:-180}" "$wine64" "$@"
  ;;
stop)
  [ -d "$WINEPREFIX" ] || exit 0
  timeout -k 5 30 "$wineserver" -k 2>/dev/null || true
  timeout -k 5 30 "$wineserver" -w 2>/dev/null || true
  ;;
*)
  echo "usage: wine-harness.sh prefix | run EXE [ARG...] | stop" >&2
  exit 2
  ;;
esac

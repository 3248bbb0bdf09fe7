#!/usr/bin/env bash
# Runs Windows programs under Wine for the tests, in a private prefix.
#
#   wine-harness.sh prefix            make the prefix unless it is ready (once, ~10 s)
#   wine-harness.sh run EXE [ARG...]  run EXE in the current directory, in a session of
#                                     its own; its exit code
#   wine-harness.sh stop              end every Wine process of the prefix
#   wine-harness.sh timeline [N]      the last N (20) starts and stops, with times
#
# INTRO_WINE_PREFIX names the prefix directory (required). `run` needs DISPLAY;
# INTRO_WINE_RUN_SECONDS bounds it (default 180). Every step has a time bound.
set -euo pipefail

: "${INTRO_WINE_PREFIX:?INTRO_WINE_PREFIX must name the prefix directory}"
export WINEPREFIX="$INTRO_WINE_PREFIX"
# Wine's errors stay on (a start that fails says why in the log); its notes
# about unimplemented parts would drown them.
export WINEDEBUG=fixme-all
# No .NET or HTML engine: their installers would be offered on first start.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
for tool in "$wine64" "$wineserver"; do
  [ -x "$tool" ] || { echo "wine-harness: $tool is missing (package wine64)" >&2; exit 2; }
done
# Every Wine process maps the shared user data at a fixed address as it starts.
# With the address space randomised, about one start in a few hundred finds
# that place taken and ends at once ("failed to map the shared user data"), so
# Wine runs with a fixed layout wherever the system lets a process ask for one.
fixed_layout=() layout=randomised
if setarch "$(uname -m)" -R true 2>/dev/null; then
  fixed_layout=(setarch "$(uname -m)" -R) layout=fixed
fi

# Every start and stop leaves a line in one timeline beside the prefix, so a
# scenario that waits in vain can show what the ones before it left behind.
timeline="$WINEPREFIX.timeline"
now() { date +%T.%N | cut -c1-12; }
note() { echo "$(now) $*" >>"$timeline"; }
# The processes of this prefix alive now: every Wine process runs the loader or
# the server from the installation, with the prefix in its environment.
prefix_pids() {
  local dir exe
  for dir in /proc/[0-9]*; do
    exe=$(readlink "$dir/exe" 2>/dev/null) || continue
    case "$exe" in "${wine64%/*}"/*) ;; *) continue ;; esac
    tr '\0' '\n' <"$dir/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "${dir#/proc/}"
  done
  return 0
}
# Those processes with their age in seconds and command, for the timeline
# (from /proc alone: a minimal system has no ps).
wine_processes() {
  local pid listed=""
  for pid in $(prefix_pids); do
    listed+=" [$pid $(($(date +%s) - $(stat -c %Y "/proc/$pid" 2>/dev/null || date +%s)))s $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | tr -s ' ' | cut -c1-50)]"
  done
  echo "${listed:- none}"
}
# Ends every process of the prefix and waits for its server. A start that was
# on its way when the server went (its caller killed before it connected)
# begins a session of its own afterwards, so whatever is left is killed too.
end_session() {
  local killed=0 waited=0 left
  timeout -k 5 30 "$wineserver" -k 2>/dev/null || killed=$?
  timeout -k 5 30 "$wineserver" -w 2>/dev/null || waited=$?
  note "stopped: kill $killed, wait $waited (124: ran out); Wine processes:$(wine_processes)"
  for _ in $(seq 50); do
    left=$(prefix_pids)
    [ -z "$left" ] && return 0
    # shellcheck disable=SC2086 # one pid per word
    kill -KILL $left 2>/dev/null || true
    sleep 0.2
  done
  note "stop: still left after 10 s:$(wine_processes)"
  return 1
}
# Whether this start will update the prefix first: Wine does when the stamp
# differs from its wine.inf's time.
prefix_state() {
  local stamp inf
  stamp=$(head -c 40 "$WINEPREFIX/.update-timestamp" 2>/dev/null | head -n1 || true)
  inf=$(stat -c %Y /usr/share/wine/wine.inf 2>/dev/null || echo '?')
  echo "ready=$([ -e "$WINEPREFIX/.intro-prefix-ready" ] && echo yes || echo no) stamp=${stamp:-none} wine.inf=$inf"
}

# Once the server has ended: its folder in the temporary directory, named in
# the prefix; the next start makes it again under that name.
remove_server_folder() {
  local folder
  folder=$(cat "$WINEPREFIX/wineserver" 2>/dev/null || true)
  case "$folder" in
  wine-??????) rm -rf -- "${TMPDIR:-/tmp}/$folder" ;;
  esac
}

make_prefix() {
  local ready="$WINEPREFIX/.intro-prefix-ready"
  [ -e "$ready" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Tests running side by side wait here for the one that makes the prefix.
  exec 9>"$WINEPREFIX.lock"
  timeout 300 flock 9 || { echo "wine-harness: prefix lock not granted" >&2; exit 1; }
  [ -e "$ready" ] && return 0
  rm -rf "$WINEPREFIX"
  note "prefix: making it; Wine processes:$(wine_processes)"
  # No display while booting: nothing to show, and no server to wait for.
  env -u DISPLAY timeout -k 5 180 "${fixed_layout[@]}" "$wine64" wineboot -i >/dev/null 2>&1 ||
    { echo "wine-harness: wineboot failed or took too long" >&2; exit 1; }
  # Without a window manager every hide or destroy of a managed window stalls
  # for 2 s; unmanaged, Wine draws the captions itself.
  env -u DISPLAY timeout -k 5 60 "${fixed_layout[@]}" "$wine64" reg add 'HKCU\Software\Wine\X11 Driver' \
    /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 ||
    { echo "wine-harness: setting the X11 driver to unmanaged failed" >&2; exit 1; }
  # Wine draws the caption buttons with Marlett; this build does not look in its
  # own font folder (package fonts-wine), so the prefix gets a copy.
  if [ -r /usr/share/wine/fonts/marlett.ttf ]; then
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
  # The registry reaches the disk when the server ends.
  timeout -k 5 60 "$wineserver" -w
  remove_server_folder
  touch "$ready"
  note "prefix: ready; $(prefix_state)"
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
  # For a scenario that waits in vain: when this start began, the prefix's
  # state and whether processes of an earlier one were still there.
  line="run on $DISPLAY; $(prefix_state); address layout $layout; Wine processes:$(wine_processes)"
  note "$line"
  echo "wine-harness: $(now) $line" >&2
  # A start joins the session already running in its prefix, whose desktop is
  # on the display that session began on: its windows would never show here.
  if [ -n "$(prefix_pids)" ]; then
    note "run: a session of an earlier start is still there; ending it first"
    echo "wine-harness: ending a session of an earlier start first" >&2
    end_session || { echo "wine-harness: the earlier session would not end" >&2; exit 1; }
  fi
  # exec: the caller's process is the bound, and the exit code is the program's
  # (124 when the bound ran out).
  exec timeout -k 5 "${INTRO_WINE_RUN_SECONDS:-180}" "${fixed_layout[@]}" "$wine64" "$@"
  ;;
stop)
  [ -d "$WINEPREFIX" ] || exit 0
  note "stop: Wine processes:$(wine_processes)"
  end_session || { echo "wine-harness: processes of the prefix would not end" >&2; exit 1; }
  remove_server_folder
  ;;
timeline)
  tail -n "${2:-20}" "$timeline" 2>/dev/null || echo "(no timeline yet)"
  ;;
*)
  echo "usage: wine-harness.sh prefix | run EXE [ARG...] | stop | timeline [N]" >&2
  exit 2
  ;;
esac

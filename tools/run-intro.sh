#!/usr/bin/env bash
# Runs the intro on its sample pictures, from the Linux build (build/linux/intro
# in build/linux/pictures/).
#
#   tools/run-intro.sh                  on this X display (DISPLAY)
#   tools/run-intro.sh --virtual-screen on a private Xvfb: chooses windowed and
#                                       runs it in the dialog, saves screenshots to
#                                       build/linux/screenshots/, then ends it
#   tools/run-intro.sh --virtual-screen --installed FACTS
#                                       the same with the installed launcher on
#                                       PATH (which starts the program among its
#                                       own pictures), FACTS being what the build
#                                       it came from printed with intro_facts;
#                                       it checks the presentation runs, without
#                                       screenshots
#   tools/run-intro.sh --help           prints this
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/command-line.sh
. "$top/tools/command-line.sh"
# shellcheck source=tools/private-xvfb.sh
. "$top/tools/private-xvfb.sh"

virtual_screen=0
installed_facts=""
while [ $# -gt 0 ]; do
  case "$1" in
  --help)
    print_usage
    exit 0
    ;;
  --virtual-screen)
    virtual_screen=1
    shift
    ;;
  --installed)
    [ $# -ge 2 ] || refuse_argument "--installed takes the file intro_facts printed"
    installed_facts="$2"
    shift 2
    ;;
  *) refuse_argument "unknown argument '$1'" ;;
  esac
done
[ -z "$installed_facts" ] || [ "$virtual_screen" -eq 1 ] ||
  refuse_argument "--installed goes with --virtual-screen"
build="$top/build/linux"
intro="$build/intro"
pictures="$build/pictures"
facts="$build/tools/intro_facts/intro_facts"

built() {
  [ -x "$intro" ] && [ -x "$facts" ] || return 1
  # The picture names, captions and control places, from the program's headers.
  eval "$("$facts")"
  for file in $slide_files; do
    [ -f "$pictures/$file" ] || return 1
  done
}
if [ -n "$installed_facts" ]; then
  intro=$(command -v intro) || { echo "run-intro: no installed intro on PATH" >&2; exit 1; }
  eval "$(cat "$installed_facts")"
elif ! built; then
  echo "run-intro: build it first: cmake --preset linux-run && cmake --build --preset linux-run" >&2
  exit 1
fi
# The control ids, by their names in the program's header.
eval "$(sed -n 's/^#define \(IDC_[A-Z_]*\) \([0-9]*\)$/\1=\2/p' "$top/resources/resource_ids.h")"

# click_control ID: a click in the middle of that setup control, whose client
# rectangle is relative to the dialog's X window at X, Y.
click_control() {
  local rect="control_$1" cx cy cw ch
  read -r cx cy cw ch <<<"${!rect}"
  xdotool mousemove --sync $((X + cx + cw / 2)) $((Y + cy + ch / 2)) click 1
}

if [ "$virtual_screen" -eq 0 ]; then
  if [ -z "${DISPLAY:-}" ]; then
    cat >&2 <<MSG
run-intro: there is no X display here (DISPLAY is not set), so the intro has
nowhere to show. Run this in a terminal of your desktop session, or watch it on
a virtual screen instead:
    tools/run-intro.sh --virtual-screen
which runs it under Xvfb and saves screenshots to build/linux/screenshots/.
MSG
    exit 1
  fi
  cd "$pictures"
  exec "$intro"
fi

start_private_xvfb

if [ -n "$installed_facts" ]; then
  "$intro" &
else
  (cd "$pictures" && exec "$intro") &
fi
intro_pid=$!
dialog=$(timeout 20 xdotool search --sync --name "^$setup_dialog_caption\$" | head -n 1)
# Without a window manager the dialog's X window is its client area.
eval "$(xdotool getwindowgeometry --shell "$dialog")"
click_control "$IDC_MODE_WINDOWED"
click_control "$IDC_RUN"
presentation=$(timeout 20 xdotool search --sync --name "^$presentation_caption\$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$presentation")"
if [ -n "$installed_facts" ]; then
  sleep 3
  if ! kill -0 "$intro_pid" 2>/dev/null; then
    echo "run-intro: the installed intro ended during its presentation" >&2
    exit 1
  fi
  echo "run-intro: the installed intro shows its presentation (${WIDTH}x${HEIGHT})"
else
  shots="$build/screenshots"
  mkdir -p "$shots"
  last=0
  for second in 1 3 5 8 12; do
    sleep $((second - last))
    last=$second
    "$build/tools/screenshot/screenshot" "$shots/intro-${second}s.png" "$X" "$Y" "$WIDTH" "$HEIGHT"
    echo "run-intro: $shots/intro-${second}s.png"
  done
fi
# Escape is typed as from the keyboard (XTEST) once the presentation has the
# focus. Sent to its window instead, the release would follow the press to a
# window that is already gone whenever the intro ends within xdotool's delay.
if ! timeout 10 xdotool windowfocus --sync "$presentation"; then
  if ! kill -0 "$intro_pid" 2>/dev/null; then
    status=0
    wait "$intro_pid" || status=$?
    echo "run-intro: the intro ended by itself before Escape, with exit code $status" >&2
    exit 1
  fi
  echo "run-intro: the presentation did not take the focus for Escape; ending it" >&2
  kill "$intro_pid"
  exit 1
fi
xdotool key Escape
for _ in $(seq 100); do
  kill -0 "$intro_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$intro_pid" 2>/dev/null; then
  echo "run-intro: the intro still runs 10 s after Escape; ending it" >&2
  kill "$intro_pid"
  exit 1
fi
status=0
wait "$intro_pid" || status=$?
echo "run-intro: the intro ended with exit code $status"
exit "$status"

# shellcheck shell=bash
# Sourced by the scripts that need a temporary directory: one of their own in
# ${TMPDIR:-/tmp}, named intro-PID-PURPOSE-XXXXXX (PID the script's), removed
# when the script ends however it ends: on exit, on INT or TERM, and, where it
# is killed outright (ctest's timeout kills a test's whole process tree), by a
# watcher outside its process tree once the script's process is gone.
# INTRO_TEST_KEEP_TEMP=1 keeps the directories of a script that fails, and
# says where in one line.

intro_temporary_directories=()

# make_temporary_directory PURPOSE: a new directory, in made_temporary_directory.
make_temporary_directory() {
  local made
  made=$(mktemp -d "${TMPDIR:-/tmp}/intro-$$-$1-XXXXXX") ||
    { echo "$(basename "$0"): no temporary directory in ${TMPDIR:-/tmp}" >&2; exit 1; }
  # shellcheck disable=SC2034 # read by the script that sourced this
  made_temporary_directory=$made
  if [ ${#intro_temporary_directories[@]} -eq 0 ]; then
    # Before what the script set for its exit already (an X server to stop).
    local previous=""
    eval "set -- $(trap -p EXIT)"
    [ $# -lt 3 ] || previous=$3
    # shellcheck disable=SC2064 # the earlier trap's text, as it is now
    trap "remove_temporary_directories; $previous" EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
  fi
  intro_temporary_directories+=("$made")
  if [ "${INTRO_TEST_KEEP_TEMP:-}" = 1 ]; then
    # Said now too: a script killed outright says nothing after.
    echo "INTRO_TEST_KEEP_TEMP: $made is kept if $(basename "$0") fails" >&2
  else
    # shellcheck disable=SC2016 # the watcher's own arguments
    setsid -f sh -c 'tail --pid="$1" -s 0.2 -f /dev/null; rm -rf -- "$2"' \
      intro-temporary-watcher "$$" "$made" </dev/null >/dev/null 2>&1
  fi
}

# The EXIT trap: the directories go, or are kept where the script failed and
# INTRO_TEST_KEEP_TEMP=1.
remove_temporary_directories() {
  local code=$? dir
  for dir in "${intro_temporary_directories[@]}"; do
    if [ "$code" -ne 0 ] && [ "${INTRO_TEST_KEEP_TEMP:-}" = 1 ]; then
      echo "INTRO_TEST_KEEP_TEMP: kept $dir ($(basename "$0") failed with exit $code)" >&2
    else
      rm -rf -- "$dir"
    fi
  done
  return "$code"
}

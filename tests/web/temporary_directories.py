"""Directories a browser test makes, and the browsers it starts, gone however it ends.

Each directory is ROOT/intro-PID-PURPOSE-XXXXXX, ROOT being $TMPDIR where it
names a directory and /tmp otherwise, PID the test process's, as the C++
tests' (tests/support/temporary_directory.h) and the scripts'
(tools/temporary-directory.sh). A directory goes when its test ends, passed or
failed. A test process that dies first (ctest's timeout kills its whole
process tree) loses them too: a watcher in a session of its own reads a pipe
from the test process until the pipe ends, then kills the process groups it
was told of (a browser and its driver) and removes what carries the PID.
INTRO_TEST_KEEP_TEMP=1 keeps a failed test's directories and names each in a
line on stderr.
"""

import os
import shutil
import subprocess
import sys
import tempfile

KEEP_VARIABLE = "INTRO_TEST_KEEP_TEMP"

# Told "group PGID" to kill and "ungroup PGID" once the test stopped it itself,
# "kept PATH" to spare a failed test's directory, "done" when the process ended
# by itself (with INTRO_TEST_KEEP_TEMP=1 only a dead process's are kept then).
_WATCHER_SCRIPT = r"""trap '' HUP INT TERM
watch() {
  kept='
' finished= groups=' '
  while IFS= read -r line; do
    case $line in
    done) finished=1 ;;
    kept\ *) kept="$kept${line#kept }
" ;;
    group\ *) groups="$groups${line#group } " ;;
    ungroup\ *) groups=$(printf '%s' "$groups" | sed "s/ ${line#ungroup } / /") ;;
    esac
  done
  for group in $groups; do
    kill -KILL "-$group" 2>/dev/null
  done
  # The browser's own processes take a moment to go once killed.
  [ -z "${groups# }" ] || sleep 0.5
  for path in "$root/intro-$tag-"*; do
    [ -e "$path" ] || continue
    case $kept in *"
$path
"*) continue ;; esac
    if [ "$keep" = 1 ] && [ -z "$finished" ]; then
      echo "$variable: kept $path: process $tag ended before its test did" >&2
    else
      rm -rf -- "$path"
    fi
  done
}
root=$1 tag=$2 keep=$3 variable=$4
# Left to run on its own, a child of no test process: ctest's timeout kills
# the test's descendants.
exec 3<&0
watch <&3 3<&- >/dev/null &
"""


def keeping_failed():
    return os.environ.get(KEEP_VARIABLE) == "1"


def root_directory():
    chosen = os.environ.get("TMPDIR", "").rstrip("/")
    if chosen.startswith("/") and os.path.isdir(chosen):
        return chosen
    return "/tmp"


class _Watcher:
    def __init__(self):
        self._pipe = None

    def tell(self, line):
        if self._pipe is None:
            read, write = os.pipe()
            starter = subprocess.Popen(
                ["sh", "-c", _WATCHER_SCRIPT, "intro-temporary-watcher", root_directory(),
                 str(os.getpid()), "1" if keeping_failed() else "0", KEEP_VARIABLE],
                stdin=read, stdout=subprocess.DEVNULL, start_new_session=True)
            os.close(read)
            starter.wait()
            self._pipe = os.fdopen(write, "w")
        self._pipe.write(line + "\n")
        self._pipe.flush()

    def finish(self):
        """The test process ends by itself: the watcher does what is left and goes."""
        if self._pipe is None:
            return
        self.tell("done")
        self._pipe.close()
        self._pipe = None


_watcher = _Watcher()


def make_temporary_directory(purpose):
    """A fresh ROOT/intro-PID-PURPOSE-XXXXXX; the caller removes it with remove_directory."""
    _watcher.tell("")  # started before anything it must clean up exists
    return tempfile.mkdtemp(prefix="intro-%d-%s-" % (os.getpid(), purpose), dir=root_directory())


def remove_directory(path, failed=False):
    """Removes it, or keeps and names it where its test failed and INTRO_TEST_KEEP_TEMP=1."""
    if failed and keeping_failed():
        print("%s: kept %s (its test failed)" % (KEEP_VARIABLE, path), file=sys.stderr)
        _watcher.tell("kept " + path)
        return
    shutil.rmtree(path, ignore_errors=True)


def kill_group_when_gone(group):
    """The watcher kills process group `group` if this process dies before it is stopped."""
    _watcher.tell("group %d" % group)


def group_stopped(group):
    _watcher.tell("ungroup %d" % group)


def finish():
    """At the end of the test program."""
    _watcher.finish()

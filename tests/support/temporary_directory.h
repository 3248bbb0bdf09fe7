// Directories of files a test makes for the program, and their removal.
//
// Every one is ROOT/intro-PID-PURPOSE-XXXXXX, ROOT being $TMPDIR where it names
// a directory and /tmp otherwise, PID the test process's. It goes when the
// test that made it ends, passed or failed (made outside a test: when its
// suite ends, or the test program). A process that dies first, killed by
// ctest's timeout or crashed, loses them too: a watcher outside its process
// tree removes what carries its PID once it and every process forked from it
// are gone. INTRO_TEST_KEEP_TEMP=1 keeps a failed test's directories instead
// and names each in a line on stderr.
#pragma once

#include <sys/types.h>

#include <string>

namespace testing_support {

// A fresh directory ROOT/intro-PID-PURPOSE-XXXXXX, removed with all it holds
// when the test that made it ends; throws when none can be made, since a test
// has nothing to go on without it.
std::string makeTemporaryDirectory(const std::string& purpose = "test");

// The same for what may outlive the test that made it: an X server's or a
// desktop's, which a test may keep for the next and whose stop removes it, or
// what the whole test process shares. Removed when the test program ends.
std::string makeProcessTemporaryDirectory(const std::string& purpose);

// ROOT/intro-PID-PURPOSE-XXXXXX for mkstemp, for a file its maker removes
// itself; it goes with the process's directories where the process dies first.
std::string temporaryFileTemplate(const std::string& purpose);

// The lock file /tmp/.XN-lock and socket /tmp/.X11-unix/XN that the X server
// `server` (or the compositor whose Xwayland it is) leaves when it is killed:
// removed once it is gone, also where the test process dies before it stops
// the server. The lock only where its process is gone (X's own rule for a
// stale lock), the socket only where nothing listens on it.
void removeDisplayFilesWhenGone(int display, pid_t server);

// Removes the directory and all it holds; an empty path is left alone. A
// directory made above is left for its test's end where INTRO_TEST_KEEP_TEMP=1,
// so that a failed test's is kept.
void removeDirectory(const std::string& path);

} // namespace testing_support

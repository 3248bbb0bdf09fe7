// Running a program as a user of the test's own: limits on processes bind
// only an unprivileged user, and root is not bound by them.
#pragma once

#include <sys/types.h>

#include <string>

namespace testing_support {

// A user no process here runs as: the limit on processes counts every task of
// the real user (other suites run theirs as nobody). Near the process id, so
// that tests run side by side get users of their own.
uid_t unusedUser();

// Every directory from / down to `path`, and `path` itself, can be searched by
// any user; false where one cannot (a tree kept under a home of mode 0700).
bool reachableByAnyUser(const std::string& path);

// A copy of `executable` that any user can run, in a fresh temporary
// directory of mode 0755, removed when the test process ends: the build tree
// may sit where only its owner can reach. The executable must need nothing
// from beside it (no RUNPATH to the build tree, no helper started by path).
// Throws when no copy can be made, since the test has nothing to run then.
std::string runnableByAnyUser(const std::string& executable);

} // namespace testing_support

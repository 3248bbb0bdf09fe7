// Directories of files a test makes for the program, and their removal.
#pragma once

#include <string>

namespace testing_support {

// A fresh directory /tmp/intro-PURPOSE-XXXXXX, removed with all it holds when
// the test process ends; throws when none can be made, since a test has
// nothing to go on without it.
std::string makeTemporaryDirectory(const std::string& purpose = "test");

// Removes the directory and all it holds; an empty path is left alone.
void removeDirectory(const std::string& path);

} // namespace testing_support

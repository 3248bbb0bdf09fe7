/*
 * Makes uniquely named directories under /tmp and deletes them with their contents. mkdtemp
 * replaces the X characters inside the string itself, so the returned pattern is the real path.
 */
#include "temporary_directory.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace testing_support {

std::string makeTemporaryDirectory(const std::string& purpose) {
    std::string pattern = "/tmp/intro-" + purpose + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary directory for " + purpose);
    return pattern;
}

void removeDirectory(const std::string& path) {
    std::error_code ignored;
    if (!path.empty())
        std::filesystem::remove_all(path, ignored);
}

} // namespace testing_support

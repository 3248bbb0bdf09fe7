// What a program the power tests start wrote, line by line.
#pragma once

#include <string>
#include <vector>

namespace power_testing {

// Without their line ends; a last line without one counts too.
std::vector<std::string> linesOf(const std::string& text);

} // namespace power_testing

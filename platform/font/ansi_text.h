// The layer keeps window texts as ANSI (Latin-1 here, as the A functions take
// them); Xft draws UTF-8 and templates carry UTF-8 after parsing.
#pragma once

#include <string>

namespace layer {

std::string ansiToUtf8(const std::string& text);
// Characters beyond Latin-1 become '?', as a code page conversion would do.
std::string utf8ToAnsi(const std::string& text);

} // namespace layer

// Five pictures under the names the program loads, so that it opens no
// message box about missing files.
#pragma once

#include <string>

// Copies the project's sample pictures, drawn by the build, into `directory`;
// false if a file could not be copied.
bool writeSamplePictures(const std::string& directory);

// Five small pictures under the names the program loads, so that it opens no
// message box about missing files.
#pragma once

#include <string>

// Puts them into `directory`: the project's sample pictures when the build drew
// them, else small ones made here; false if a file could not be written.
bool writeSamplePictures(const std::string& directory);

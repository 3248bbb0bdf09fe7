// Five small pictures under the names the program loads, so that it opens no
// message box about missing files.
#pragma once

#include <string>

// Writes them into `directory`; false if a file could not be written.
bool writeSamplePictures(const std::string& directory);

#include "sample_pictures.h"

#include <filesystem>

bool writeSamplePictures(const std::string& directory) {
    std::error_code error;
    for (const char* name :
         {"Quenvale.bmp", "Ostrapel.bmp", "Lumbrith.bmp", "Caskadin.bmp", "Tirrowen.bmp"})
        if (!std::filesystem::copy_file(std::string(INTRO_PICTURE_DIR) + "/" + name,
                                        directory + "/" + name,
                                        std::filesystem::copy_options::overwrite_existing, error))
            return false;
    return true;
}

/*
 * Copies each listed picture over any existing one of that name and stops at the first failure,
 * leaving the pictures already copied in place.
 */
#include "sample_pictures.h"

#include "scene/slide_image_files.h"

#include <filesystem>

bool writeSamplePictures(const std::string& directory) {
    std::error_code error;
    for (const char* name : slideImageFiles)
        if (!std::filesystem::copy_file(std::string(INTRO_PICTURE_DIR) + "/" + name,
                                        directory + "/" + name,
                                        std::filesystem::copy_options::overwrite_existing, error))
            return false;
    return true;
}

#include "recorder/picture_snapshot.h"

#include "platform/bitmap/bmp_decoder.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// What the layer's LoadImage reads at most.
constexpr uint64_t largestPictureFile = uint64_t{1} << 31;

bool readWhole(const std::string& path, std::vector<uint8_t>* bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool read = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                static_cast<uint64_t>(info.st_size) <= largestPictureFile;
    if (read) {
        bytes->resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < bytes->size()) {
            const ssize_t got = ::read(fd, bytes->data() + done, bytes->size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        // A file cut short meanwhile is the shorter file, as a reader would see it.
        bytes->resize(done);
    }
    close(fd);
    return read;
}

void putLittleEndian(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A 32-bit BI_RGB BMP, rows bottom-up as the decoded ones are.
bool writeDecoded(const std::string& path, const DecodedBitmap& bitmap) {
    const uint64_t pixelBytes = static_cast<uint64_t>(decodedRowBytes(bitmap)) * bitmap.height;
    uint8_t header[54] = {'B', 'M'};
    putLittleEndian(header + 2, static_cast<uint32_t>(sizeof header + pixelBytes), 4);
    putLittleEndian(header + 10, sizeof header, 4);
    putLittleEndian(header + 14, 40, 4);
    putLittleEndian(header + 18, bitmap.width, 4);
    putLittleEndian(header + 22, bitmap.height, 4);
    putLittleEndian(header + 26, 1, 2);
    putLittleEndian(header + 28, 32, 2);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool written = true;
    const uint8_t* parts[2] = {header, bitmap.pixels};
    const uint64_t sizes[2] = {sizeof header, pixelBytes};
    for (int part = 0; part < 2 && written; ++part) {
        uint64_t done = 0;
        while (done < sizes[part]) {
            const ssize_t put = write(fd, parts[part] + done, sizes[part] - done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                written = false;
                break;
            }
            done += static_cast<uint64_t>(put);
        }
    }
    return close(fd) == 0 && written;
}

std::string temporaryRoot() {
    const char* root = getenv("TMPDIR");
    struct stat info;
    if (root && root[0] && stat(root, &info) == 0 && S_ISDIR(info.st_mode))
        return root;
    return "/tmp";
}

} // namespace

bool takePictureSnapshot(const std::string& pictures, PictureSnapshot* snapshot,
                         std::string* error) {
    std::string folder =
        temporaryRoot() + "/intro-record-" + std::to_string(getpid()) + "-pictures-XXXXXX";
    if (!mkdtemp(&folder[0])) {
        *error = "cannot make a folder for the decoded pictures in " + temporaryRoot() + ": " +
                 strerror(errno);
        return false;
    }
    snapshot->folder = folder;
    for (int slide = 0; slide < slideCount; ++slide) {
        const std::string name = slideImageFiles[slide];
        std::vector<uint8_t> bytes;
        DecodedBitmap bitmap;
        // One that cannot be loaded is left out, and those after it: the
        // scene stops at it, and the rendering processes say so.
        if (!readWhole(pictures.empty() ? name : pictures + "/" + name, &bytes) ||
            !decodeBmp(bytes.data(), bytes.size(), &bitmap))
            break;
        const bool written = writeDecoded(folder + "/" + name, bitmap);
        snapshot->width[slide] = bitmap.width;
        snapshot->height[slide] = bitmap.height;
        releaseDecodedBitmap(&bitmap);
        if (!written) {
            *error = "cannot write the decoded pictures into " + folder + ": " + strerror(errno);
            return false;
        }
        snapshot->decoded = slide + 1;
    }
    return true;
}

void removePictureSnapshot(PictureSnapshot* snapshot) {
    if (snapshot->folder.empty())
        return;
    for (int slide = 0; slide < slideCount; ++slide)
        unlink((snapshot->folder + "/" + slideImageFiles[slide]).c_str());
    rmdir(snapshot->folder.c_str());
    *snapshot = PictureSnapshot{};
}

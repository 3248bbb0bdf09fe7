// Writes the BMP fuzzer's dictionary: the hand-written tokens, then the size
// of every DIB layout and every compression value some layout defines, from
// the layouts' own table, so a layout added there reaches the fuzzer too.
//   bmp_dictionary TOKENS OUTPUT
#include "dib/dib_header.h"

#include <stdio.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// A little-endian 32-bit value as a dictionary string.
std::string token(uint32_t value) {
    char text[32];
    snprintf(text, sizeof text, "\"\\x%02x\\x%02x\\x%02x\\x%02x\"", value & 0xff,
             (value >> 8) & 0xff, (value >> 16) & 0xff, value >> 24);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: bmp_dictionary TOKENS OUTPUT\n");
        return 2;
    }
    std::ifstream tokens(argv[1]);
    if (!tokens) {
        fprintf(stderr, "bmp_dictionary: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream out;
    out << tokens.rdbuf();
    out << "# From the DIB layouts' table.\n";
    std::set<uint32_t> compressions;
    for (const dib::DibLayout& layout : dib::dibLayouts()) {
        out << "header_" << layout.size << '=' << token(layout.size) << '\n';
        for (uint32_t value = 1; value < dib::compressionValues; ++value)
            if (dib::encodingOf(layout, value) != dib::Encoding::unknown)
                compressions.insert(value);
    }
    for (uint32_t value : compressions)
        out << "compression_" << value << '=' << token(value) << '\n';
    std::ofstream file(argv[2], std::ios::trunc);
    file << out.str();
    if (!file.flush()) {
        fprintf(stderr, "bmp_dictionary: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

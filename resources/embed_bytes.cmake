# Writes a C++ source holding a file's bytes as the array the platform layer
# looks for: cmake -DINPUT=<file> -DOUTPUT=<source> -P embed_bytes.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line keeps the generated file readable.
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
math(EXPR count "${digits} / 2")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT} at build time.
#include <cstddef>
#include <cstdint>

extern \"C\" {
extern const uint8_t introResourceFile[] = {
    ${bytes}
};
extern const size_t introResourceFileSize = ${count};
}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")

// The general-purpose compressors that users would pick instead of the LZH format, over memory
// buffers: zlib (deflate, as gzip), bzip2, xz (liblzma) and zstd, each at one level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

using Bytes = std::vector<std::uint8_t>;

struct OtherCodec {
    std::string name; // as the command-line tool's level is written, e.g. "gzip -9"
    // Packs source into packed; gives false on failure.
    bool (*pack)(const Bytes& source, Bytes& packed, int level);
    // Expands packed into expanded, whose size is already the original size.
    bool (*expand)(const Bytes& packed, Bytes& expanded);
    int level;
};

// gzip -6 and -9 (zlib), bzip2 -9, xz -6, zstd -19.
const std::vector<OtherCodec>& OtherCodecs();

} // namespace bench

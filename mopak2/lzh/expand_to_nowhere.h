// Expanding a packed stream only to learn whether it is whole and what it expands to: the
// decoder of the LZH export, reading from a PackSource and writing nowhere, so that testing a
// packed file needs no file to write into.
//
// This is an interface inside the library and its tools, as the parallel packer is; the
// library's exports do not offer it. A run holds the codec's run lock, as an LZH call does.
#pragma once

#include <cstdint>

#include "mopak2/lzh/stream_ends.h"

namespace lzh {

// What an expansion to nowhere found.
struct ExpandCount {
    std::int32_t status;   // as the LZH export expanding the same bytes from a file reports it:
                           // LZH_OK, LZH_READ_FAILED or LZH_READ_OVERRUN
    std::int64_t produced; // the bytes the export would have written to its target
};

// Expands the stream that source gives, from its header on, as the LZH export expands a file
// holding the same bytes, and counts the bytes instead of writing them. The source must not be
// empty (the export refuses an empty one before it reads a token).
ExpandCount ExpandToNowhere(PackSource& source);

} // namespace lzh

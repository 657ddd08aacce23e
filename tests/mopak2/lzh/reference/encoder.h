// The encoder: the whole source to a packed stream on the target.
#pragma once

#include <cstdint>

namespace lzh_reference {

// Writes size (the source's length) as the header, then codes the source as literals and
// matches into the last 4036 bytes, and ends with the last partial byte. The export has opened
// both files, read the first block and emptied the buffers; it writes the last partial output
// block afterwards.
void CompressStream(std::int32_t size);

} // namespace lzh_reference

// The decoder: a packed stream from the source to the unpacked bytes on the target.
#pragma once

namespace lzh_reference {

// Reads the header and the tokens from the source and writes the bytes they stand for. The
// export has opened both files, read the first block and emptied the buffers; it writes the
// last partial output block afterwards.
void ExpandStream();

} // namespace lzh_reference

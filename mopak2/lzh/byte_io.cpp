// The block transfers of the byte reader and writer, over the file services.
#include "mopak2/lzh/byte_io.h"

#include "platform/file.h"

namespace lzh {

// Position and fill both become 0, so RefillInput must run before the first ReadByte, which would
// otherwise step to position 1 and miss the refill test.
void ResetReaders() {
    codec.inBits = 0;
    codec.inBitCount = 0;
    codec.inPastEndBits = 0;
    codec.inputPos = 0;
    codec.inputFill = 0;
    codec.sourceEnded = false;
    codec.bytesPastEnd = 0;
}

void RefillInput() {
    codec.inputPos = 0;
    codec.inputFill = codec.feed != nullptr
                          ? codec.feed->Read(codec.inputBuffer, IO_BUFFER_SIZE)
                          : win::_hread(codec.source, codec.inputBuffer, IO_BUFFER_SIZE);
    if (codec.inputFill < 0) codec.CodecStatus = LZH_READ_FAILED;
    // With position and fill both 0, InputLeft turns false; later ReadByte calls take the buffer's
    // old bytes and count them in bytesPastEnd.
    if (codec.inputFill == 0) codec.sourceEnded = true;
}

void FlushOutput() {
    std::int32_t written = codec.sink != nullptr
                               ? codec.sink->Put(codec.outputBuffer, codec.outputPos)
                               : win::_hwrite(codec.target, codec.outputBuffer, codec.outputPos);
    // A negative result differs from outputPos too, so it also counts as a failure.
    if (written != codec.outputPos) codec.CodecStatus = LZH_WRITE_FAILED;
    codec.outputPos = 0;
}

} // namespace lzh

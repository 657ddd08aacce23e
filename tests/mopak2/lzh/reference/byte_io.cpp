// Buffered byte reader and writer over the file services.
#include "byte_io.h"

#include "codec_state.h"
#include "platform/file.h"

namespace lzh_reference {

void RefillInput() {
    codec.inputPos = 0;
    codec.inputFill = win::_hread(codec.source, codec.inputBuffer, IO_BUFFER_SIZE);
    if (codec.inputFill < 0) codec.CodecStatus = LZH_READ_FAILED;
    // With a fill of 0, ReadByte's position moves on to 1 and no longer meets the fill, so no
    // further refill is tried.
    if (codec.inputFill == 0) codec.sourceEnded = true;
}

std::uint8_t ReadByte() {
    std::uint8_t byte = 0;
    if (codec.inputPos >= IO_BUFFER_SIZE) {
        codec.CodecStatus = LZH_READ_OVERRUN;
    } else {
        byte = codec.inputBuffer[codec.inputPos];
    }
    // Counted before the refill below, so the last real byte, whose refill finds the end, is not
    // counted as past it.
    if (codec.sourceEnded) ++codec.bytesPastEnd;
    ++codec.inputPos;
    if (codec.inputPos == codec.inputFill && codec.CodecStatus == LZH_OK) RefillInput();
    return byte;
}

bool InputLeft() {
    // Right after an empty refill both values are 0. A failed refill leaves a negative fill, whose
    // sign bit survives the OR.
    return (codec.inputPos | codec.inputFill) > 0;
}

void WriteByte(std::uint8_t byte) {
    if (codec.outputPos >= IO_BUFFER_SIZE) {
        codec.CodecStatus = LZH_WRITE_OVERRUN;
    } else {
        codec.outputBuffer[codec.outputPos] = byte;
    }
    ++codec.outputPos;
    if (codec.outputPos == IO_BUFFER_SIZE && codec.CodecStatus == LZH_OK) FlushOutput();
}

void FlushOutput() {
    std::int32_t written = win::_hwrite(codec.target, codec.outputBuffer, codec.outputPos);
    if (written != codec.outputPos) codec.CodecStatus = LZH_WRITE_FAILED;
    // Emptied even after a failed write; the recorded status then keeps WriteByte from flushing
    // again.
    codec.outputPos = 0;
}

} // namespace lzh_reference

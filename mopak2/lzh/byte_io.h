// Buffered byte reader on the source and byte writer on the target, in blocks of 10240 bytes.
//
// ReadByte and WriteByte run once per byte, so they are inline; the block transfers behind them
// (RefillInput, FlushOutput) are not.
#pragma once

#include <cstdint>

#include "mopak2/lzh/codec_state.h"

namespace lzh {

// Empties the byte reader and the bit reader behind it for a new run: nothing read yet.
void ResetReaders();
// Reads the next block of the source into the input buffer from position 0; a failed read
// records LZH_READ_FAILED. A read that delivers 0 bytes marks the source as used up.
void RefillInput();
// Writes the waiting bytes; a short write records LZH_WRITE_FAILED. The buffer is empty after.
void FlushOutput();

// The next byte of the source. The next block is read as soon as the last byte of a block is
// taken. Once the source is used up, the leftover bytes of the buffer follow; a byte asked for
// at position 10240 records LZH_READ_OVERRUN and is 0.
inline std::uint8_t ReadByte() {
    std::uint8_t byte = 0;
    if (codec.inputPos >= IO_BUFFER_SIZE) [[unlikely]] {
        codec.CodecStatus = LZH_READ_OVERRUN;
    } else {
        byte = codec.inputBuffer[codec.inputPos];
    }
    if (codec.sourceEnded) ++codec.bytesPastEnd;
    ++codec.inputPos;
    if (codec.inputPos == codec.inputFill && codec.CodecStatus == LZH_OK) RefillInput();
    return byte;
}

// Whether the next ReadByte only takes a byte of the buffer: it reads no block, records no
// failure and counts no byte past the end, so that it may come earlier than its turn.
inline bool NextReadIsQuiet() {
    return codec.inputPos + 1 < codec.inputFill && !codec.sourceEnded &&
           codec.CodecStatus == LZH_OK;
}

// Whether source bytes remain (false once a refill delivered nothing or failed).
inline bool InputLeft() {
    return (codec.inputPos | codec.inputFill) > 0;
}

// Puts one byte to the target; a full buffer is written at once. A byte put into a full buffer
// (possible only after a failure stopped the writes) records LZH_WRITE_OVERRUN.
inline void WriteByte(std::uint8_t byte) {
    if (codec.outputPos >= IO_BUFFER_SIZE) [[unlikely]] {
        codec.CodecStatus = LZH_WRITE_OVERRUN;
    } else {
        codec.outputBuffer[codec.outputPos] = byte;
    }
    ++codec.outputPos;
    if (codec.outputPos == IO_BUFFER_SIZE && codec.CodecStatus == LZH_OK) FlushOutput();
}

} // namespace lzh

// Buffered byte reader on the source and byte writer on the target, in blocks of 10240 bytes.
#pragma once

#include <cstdint>

namespace lzh_reference {

// Reads the next block of the source into the input buffer from position 0; a failed read
// records LZH_READ_FAILED. A read that delivers 0 bytes marks the source as used up.
void RefillInput();
// The next byte of the source. The next block is read as soon as the last byte of a block is
// taken. Once the source is used up, the leftover bytes of the buffer follow; a byte asked for
// at position 10240 records LZH_READ_OVERRUN and is 0.
std::uint8_t ReadByte();
// Whether source bytes remain (false once a refill delivered nothing or failed).
bool InputLeft();
// Puts one byte to the target; a full buffer is written at once. A byte put into a full buffer
// (possible only after a failure stopped the writes) records LZH_WRITE_OVERRUN.
void WriteByte(std::uint8_t byte);
// Writes the waiting bytes; a short write records LZH_WRITE_FAILED. The buffer is empty after.
void FlushOutput();

} // namespace lzh_reference

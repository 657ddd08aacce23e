// Bit reader and writer of the code stream: bits are packed into bytes most significant first.
#pragma once

#include <cstdint>

namespace lzh_reference {

// The next bit of the code stream (0 or 1).
std::uint16_t ReadBit();
// The next 8 bits, the first as the most significant.
std::uint16_t ReadCodeByte();
// Appends the count (1 to 16) most significant bits of code; the bits below them are 0.
void WriteBits(int count, std::uint16_t code);
// Writes the last partial byte, padded with 0 bits.
void FlushBits();

} // namespace lzh_reference

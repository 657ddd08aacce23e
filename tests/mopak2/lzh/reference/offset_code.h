// The fixed prefix code of match offsets: the upper 6 bits of a 12-bit offset in a prefix code
// of 3 to 8 bits, then the lower 6 bits plainly.
#pragma once

#include <array>
#include <cstdint>

namespace lzh_reference {

// By upper part h (0-63): the length of its code and the code, left-aligned in a byte.
extern const std::array<std::uint8_t, 64> OFFSET_CODE_LEN;
extern const std::array<std::uint8_t, 64> OFFSET_CODE;
// By the next 8 bits b of the stream: the h whose code begins b, and that code's length.
extern const std::array<std::uint8_t, 256> OFFSET_HIGH_OF;
extern const std::array<std::uint8_t, 256> OFFSET_LEN_OF;

// Writes the code of offset (0 to 4095).
void EncodeOffset(std::uint16_t offset);
// Reads an offset code and gives the offset.
std::uint16_t DecodeOffset();

} // namespace lzh_reference

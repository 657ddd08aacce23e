// The fixed prefix code of match offsets: the upper 6 bits of a 12-bit offset in a prefix code
// of 3 to 8 bits, then the lower 6 bits plainly.
#pragma once

#include <array>
#include <cstdint>

#include "mopak2/lzh/bit_io.h"
#include "mopak2/lzh/codec_state.h"

namespace lzh {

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
// The same with a reader that the caller holds: the decoder's loop, into which it is inlined.
inline std::uint16_t DecodeOffset(BitReader& in) {
    if (codec.CodecStatus != LZH_OK) return 0;
    // The whole code (at most 14 bits) when the reader holds it; else read as 8 bits and then
    // single bits, which may take bytes from the source in between.
    if (!in.Holds(14)) in.LoadAhead();
    if (in.Holds(14)) {
        auto first = static_cast<unsigned>(in.Peek(8));
        int length = OFFSET_LEN_OF[first] + 6;
        auto bits = static_cast<unsigned>(in.Peek(length));
        in.Skip(length);
        return static_cast<std::uint16_t>(OFFSET_HIGH_OF[first] * 64 + bits % 64);
    }
    unsigned bits = in.CodeByte();
    int high = OFFSET_HIGH_OF[bits];
    int more = OFFSET_LEN_OF[bits] - 2;
    for (int i = 0; i < more; ++i)
        bits = bits * 2 + in.Bit();
    return static_cast<std::uint16_t>(high * 64 + bits % 64);
}

} // namespace lzh

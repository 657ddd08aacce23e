// Bit reader and writer on top of the byte layer.
//
// The reader keeps 9 to 16 bits after each top-up, so it takes one byte beyond the last byte of
// a well-formed stream; that byte's bits are never used. A stream whose tokens need bits from
// beyond its last byte is cut short: the reader tracks which buffered bits came from behind the
// end of the source and stops with LZH_READ_OVERRUN instead of decoding them.
#include "bit_io.h"

#include "byte_io.h"
#include "codec_state.h"

namespace lzh_reference {
namespace {

// Tops the buffer up to at least 9 bits, one byte at a time.
void TopUpBits() {
    while (codec.inBitCount <= 8) {
        std::int32_t pastEndBefore = codec.bytesPastEnd;
        std::uint8_t byte = ReadByte();
        codec.inBits = static_cast<std::uint16_t>(codec.inBits | (byte << (8 - codec.inBitCount)));
        codec.inBitCount = static_cast<std::uint8_t>(codec.inBitCount + 8);
        if (codec.bytesPastEnd != pastEndBefore)
            codec.inPastEndBits = static_cast<std::uint8_t>(codec.inPastEndBits + 8);
    }
}

// Whether the next count buffered bits all belong to the source; when not, the stream is cut
// short and LZH_READ_OVERRUN is recorded.
bool BitsInSource(int count) {
    if (codec.CodecStatus != LZH_OK) return true;
    if (codec.inBitCount - codec.inPastEndBits >= count) return true;
    codec.CodecStatus = LZH_READ_OVERRUN;
    return false;
}

} // namespace

std::uint16_t ReadBit() {
    if (codec.CodecStatus != LZH_OK) return 0;
    TopUpBits();
    if (!BitsInSource(1)) return 0;
    std::uint16_t bit = static_cast<std::uint16_t>(codec.inBits >> 15);
    codec.inBits = static_cast<std::uint16_t>(codec.inBits << 1);
    codec.inBitCount = static_cast<std::uint8_t>(codec.inBitCount - 1);
    return bit;
}

std::uint16_t ReadCodeByte() {
    if (codec.CodecStatus != LZH_OK) return 0;
    TopUpBits();
    if (!BitsInSource(8)) return 0;
    std::uint16_t bits = static_cast<std::uint16_t>(codec.inBits >> 8);
    codec.inBits = static_cast<std::uint16_t>(codec.inBits << 8);
    codec.inBitCount = static_cast<std::uint8_t>(codec.inBitCount - 8);
    return bits;
}

void WriteBits(int count, std::uint16_t code) {
    if (codec.CodecStatus != LZH_OK) return;
    codec.outBits = static_cast<std::uint16_t>(codec.outBits | (code >> codec.outBitCount));
    codec.outBitCount = static_cast<std::uint16_t>(codec.outBitCount + count);
    if (codec.outBitCount < 8) return;
    WriteByte(static_cast<std::uint8_t>(codec.outBits >> 8));
    codec.outBitCount = static_cast<std::uint16_t>(codec.outBitCount - 8);
    if (codec.outBitCount >= 8) {
        WriteByte(static_cast<std::uint8_t>(codec.outBits & 0xFF));
        codec.outBitCount = static_cast<std::uint16_t>(codec.outBitCount - 8);
        // The bits of code not written yet, left-aligned.
        codec.outBits =
            static_cast<std::uint16_t>(std::uint32_t{code} << (count - codec.outBitCount));
    } else {
        codec.outBits = static_cast<std::uint16_t>(codec.outBits << 8);
    }
}

void FlushBits() {
    if (codec.CodecStatus != LZH_OK) return;
    if (codec.outBitCount > 0) WriteByte(static_cast<std::uint8_t>(codec.outBits >> 8));
}

} // namespace lzh_reference

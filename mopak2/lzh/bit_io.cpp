// The bit reader's top-up and the bit layer's single operations.
#include "mopak2/lzh/bit_io.h"

#include <algorithm>

namespace lzh {
void BitReader::LoadLastBytes(int ahead) {
    const std::uint8_t* next = codec.inputBuffer + codec.inputPos;
    int taken = std::min((64 - count_) >> 3, ahead);
    for (int i = 0; i < taken; ++i)
        bits_ |= std::uint64_t{next[i]} << (56 - count_ - 8 * i);
    count_ += 8 * taken;
    codec.inputPos += taken;
}

bool BitReader::Prepare(int n) {
    if (codec.CodecStatus != LZH_OK) return false;
    if (count_ <= 8) {
        LoadAhead();
        // Taken one at a time, as when the buffer held 8 bits or fewer: the last byte of the
        // block (which reads the next block) or a byte from behind the source's end.
        while (count_ <= 8) {
            std::int32_t pastEndBefore = codec.bytesPastEnd;
            std::uint8_t byte = ReadByte();
            bits_ |= std::uint64_t{byte} << (56 - count_);
            count_ += 8;
            if (codec.bytesPastEnd != pastEndBefore) pastEnd_ += 8;
            if (codec.CodecStatus == LZH_OK) LoadAhead();
        }
        SetLimit();
        // A failed read of the next block still gives the bits of the byte taken before it.
        if (codec.CodecStatus != LZH_OK) return true;
    }
    if (count_ - pastEnd_ >= n) return true;
    codec.CodecStatus = LZH_READ_OVERRUN;
    SetLimit();
    return false;
}

std::uint16_t ReadBit() {
    if (codec.CodecStatus != LZH_OK) return 0;
    BitReader in;
    auto bit = static_cast<std::uint16_t>(in.Bit());
    in.Save();
    return bit;
}

std::uint16_t ReadCodeByte() {
    if (codec.CodecStatus != LZH_OK) return 0;
    BitReader in;
    auto byte = static_cast<std::uint16_t>(in.CodeByte());
    in.Save();
    return byte;
}

void WriteBits(int count, std::uint16_t code) {
    PutBits(count, code >> (16 - count));
}

void FlushBits() {
    if (codec.CodecStatus != LZH_OK) return;
    if (codec.outBitCount > 0) WriteByte(static_cast<std::uint8_t>(codec.outBits >> 56));
}

} // namespace lzh

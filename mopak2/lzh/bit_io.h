// Bit reader and writer of the code stream: bits are packed into bytes most significant first.
//
// The reader holds up to 64 bits in a machine word. It takes source bytes at the same moments as
// a reader that keeps 9 to 16 bits and tops up one byte at a time before each read of a bit or
// of a code byte: such a reader takes the next byte exactly when it holds 8 bits or fewer. Bytes
// whose taking has no effect of its own are loaded ahead, 8 at a time: every byte of the input
// buffer before the last one of its block. The last byte of a block (whose taking reads the
// next block, which may fail) and the bytes taken after the source was used up are taken one at
// a time when the buffered count falls to 8, so that the next block is read, and a failed read
// reported, at exactly the same point of the stream whatever the reader has loaded ahead.
//
// The reader keeps 9 bits or more after each top-up, so it takes one byte beyond the last byte
// of a well-formed stream; that byte's bits are never used. A stream whose tokens need bits from
// beyond its last byte is cut short: the reader tracks which buffered bits came from behind the
// end of the source and stops with LZH_READ_OVERRUN instead of decoding them.
//
// The writer emits every whole byte at once, so a block is written at the same point of the
// stream as with a byte-at-a-time writer.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "mopak2/lzh/byte_io.h"
#include "mopak2/lzh/codec_state.h"

namespace lzh {

// The bit reader, held in registers while the decoder runs: it is loaded from the codec state
// when made and goes back there with Save().
class BitReader {
  public:
    BitReader() : bits_(codec.inBits), count_(codec.inBitCount), pastEnd_(codec.inPastEndBits) {
        SetLimit();
    }
    void Save() const {
        codec.inBits = bits_;
        codec.inBitCount = static_cast<std::uint8_t>(count_);
        codec.inPastEndBits = static_cast<std::uint8_t>(pastEnd_);
    }

    // The next bit (0 or 1); 0 once a failure has been recorded.
    unsigned Bit() {
        if (count_ <= bitLimit_) [[unlikely]] {
            if (!Prepare(1)) return 0;
        }
        auto bit = static_cast<unsigned>(bits_ >> 63);
        bits_ <<= 1;
        --count_;
        return bit;
    }

    // The next 8 bits, the first as the most significant; 0 once a failure has been recorded.
    unsigned CodeByte() {
        if (count_ <= codeByteLimit_) [[unlikely]] {
            if (!Prepare(8)) return 0;
        }
        auto byte = static_cast<unsigned>(bits_ >> 56);
        bits_ <<= 8;
        count_ -= 8;
        return byte;
    }

    // Loads the bytes of the input buffer that can be taken ahead, up to 57 bits or more.
    void LoadAhead() {
        std::int32_t ahead = codec.inputFill - 1 - codec.inputPos;
        if (count_ > 56 || ahead <= 0) return;
        if (ahead < 8) {
            LoadLastBytes(static_cast<int>(ahead));
            return;
        }
        // The bits of a partly loaded byte land below the count; they are loaded again, equal,
        // with that byte.
        bits_ |= BigEndianWord(codec.inputBuffer + codec.inputPos) >> count_;
        int taken = (64 - count_) >> 3;
        count_ += 8 * taken;
        codec.inputPos += taken;
    }
    // Whether the next reads can take n more bits (n up to 40) without taking a byte from the
    // source: then Peek and Skip may stand for n reads of single bits, and a loop over the
    // bits of Peek(64) runs in registers.
    bool Holds(int n) const { return count_ > bitLimit_ + n - 1; }
    // The next n bits (1 to 64) as a number, the first as the most significant; only the first
    // of them that Holds has granted may be used.
    std::uint64_t Peek(int n) const { return bits_ >> (64 - n); }
    void Skip(int n) {
        bits_ <<= n;
        count_ -= n;
    }

  private:
    // 8 bytes as a number, the first as the most significant.
    static std::uint64_t BigEndianWord(const std::uint8_t* bytes) {
        std::uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        return word;
    }
    // LoadAhead when fewer than 8 bytes can be taken ahead: as many as fit, one by one.
    void LoadLastBytes(int ahead);
    // Tops up and checks that n bits of the source are buffered; records LZH_READ_OVERRUN and
    // gives false when they are not, and gives false once any failure has been recorded.
    bool Prepare(int n);
    // The counts at or below which a read needs Prepare: a top-up is due at 8 bits, and the
    // bits from behind the source's end may not be read.
    void SetLimit() {
        if (codec.CodecStatus != LZH_OK) {
            bitLimit_ = codeByteLimit_ = 64; // every read goes to Prepare, which gives 0
            return;
        }
        bitLimit_ = pastEnd_ > 8 ? pastEnd_ : 8;
        codeByteLimit_ = pastEnd_ + 7 > 8 ? pastEnd_ + 7 : 8;
    }

    std::uint64_t bits_; // the next bit in bit 63; bits below the count are 0 or the next bits
    int count_;
    int pastEnd_;
    int bitLimit_ = 8;
    int codeByteLimit_ = 8;
};

// Appends the n lowest bits of value (n from 1 to 56), the highest of them first, and emits
// every whole byte. Nothing is written once a failure has been recorded.
inline void PutBits(int n, std::uint64_t value) {
    if (codec.CodecStatus != LZH_OK) return;
    int count = codec.outBitCount + n;
    std::uint64_t bits = codec.outBits | (value << (64 - count));
    if (codec.outputPos <= IO_BUFFER_SIZE - 8) [[likely]] {
        // Room for a whole word: the whole bytes (at most 7, which cannot fill the buffer) go
        // in with one store; the bytes behind them are written over before they are used.
        std::uint64_t word = bits;
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        std::memcpy(codec.outputBuffer + codec.outputPos, &word, sizeof word);
        int whole = count >> 3;
        codec.outputPos += whole;
        codec.outBits = bits << (8 * whole);
        codec.outBitCount = static_cast<std::uint16_t>(count & 7);
        return;
    }
    while (count >= 8) {
        WriteByte(static_cast<std::uint8_t>(bits >> 56));
        bits <<= 8;
        count -= 8;
    }
    codec.outBits = bits;
    codec.outBitCount = static_cast<std::uint16_t>(count);
}

// The next bit of the code stream (0 or 1).
std::uint16_t ReadBit();
// The next 8 bits, the first as the most significant.
std::uint16_t ReadCodeByte();
// Appends the count (1 to 16) most significant bits of code; the bits below them are 0.
void WriteBits(int count, std::uint16_t code);
// Writes the last partial byte, padded with 0 bits.
void FlushBits();

} // namespace lzh

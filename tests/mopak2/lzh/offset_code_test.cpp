// The fixed offset code: its tables and a round trip of every offset.
#include <gtest/gtest.h>

#include "lzh_test_support.h"
#include "mopak2.h"
#include "mopak2/lzh/bit_io.h"
#include "mopak2/lzh/byte_io.h"
#include "mopak2/lzh/codec_state.h"
#include "mopak2/lzh/offset_code.h"
#include "platform/dos.h"
#include "platform/file.h"

namespace lzh_test {
namespace {

// Code length for the upper six bits of an offset, written out apart from the codec's tables so
// that it can check them. The 1, 3, 8, 12, 24 and 16 codes of lengths 3 to 8 fill the code space
// exactly.
int LengthOfHigh(int h) {
    return h == 0 ? 3 : h < 4 ? 4 : h < 12 ? 5 : h < 24 ? 6 : h < 48 ? 7 : 8;
}

TEST(OffsetCode, CodesAreTheCanonicalPrefixCodeOfTheLengths) {
    // Starting from -1 at length 3 makes the first expected code (-1 + 1) << 0 = 0.
    int previous = -1;
    int previousLength = 3;
    for (int h = 0; h < 64; ++h) {
        ASSERT_EQ(lzh::OFFSET_CODE_LEN[h], LengthOfHigh(h)) << "h " << h;
        int length = lzh::OFFSET_CODE_LEN[h];
        int code = lzh::OFFSET_CODE[h];
        EXPECT_EQ(code & ((1 << (8 - length)) - 1), 0) << "bits below the code, h " << h;
        // A canonical code is the previous one plus 1, extended with zeros when the length grows.
        // For h 1 that is (0 + 1) << 1 = 2, stored left-aligned in the byte as 0x20.
        int expected = (previous + 1) << (length - previousLength);
        EXPECT_EQ(code >> (8 - length), expected) << "h " << h;
        previous = code >> (8 - length);
        previousLength = length;
    }
    EXPECT_EQ(lzh::OFFSET_CODE[63], 0xFF); // the code is complete
}

TEST(OffsetCode, EveryFirstByteDecodesToItsRange) {
    for (int b = 0; b < 256; ++b) {
        // A code of n bits owns 2^(8 - n) consecutive first bytes, hence the divisors. Byte 0x95
        // gives 12 + 5 / 4 = 13, a 6-bit code.
        int h = b < 0x20   ? 0
                : b < 0x50 ? 1 + (b - 0x20) / 16
                : b < 0x90 ? 4 + (b - 0x50) / 8
                : b < 0xC0 ? 12 + (b - 0x90) / 4
                : b < 0xF0 ? 24 + (b - 0xC0) / 2
                           : 48 + (b - 0xF0);
        EXPECT_EQ(lzh::OFFSET_HIGH_OF[b], h) << "b " << b;
        EXPECT_EQ(lzh::OFFSET_LEN_OF[b], LengthOfHigh(h)) << "b " << b;
    }
}

class OffsetRoundTrip : public TempDirTest {};

TEST_F(OffsetRoundTrip, EveryOffsetComesBack) {
    Bytes input(lzh::IO_BUFFER_SIZE);
    Bytes output(lzh::IO_BUFFER_SIZE);
    lzh::codec = lzh::CodecState{};
    lzh::codec.CodecStatus = LZH_OK;
    lzh::codec.outputBuffer = output.data();
    ASSERT_EQ(win::DosCreate(Path("offsets").string().c_str(), 0, &lzh::codec.target), win::DOS_OK);
    long bits = 0;
    for (int o = 0; o < 4096; ++o) {
        lzh::EncodeOffset(static_cast<std::uint16_t>(o));
        // The low six bits follow the prefix code unchanged. All offsets together take 51648 bits,
        // or 6456 bytes.
        bits += LengthOfHigh(o / 64) + 6;
    }
    lzh::FlushBits();
    lzh::FlushOutput();
    win::_lclose(lzh::codec.target);
    ASSERT_EQ(lzh::codec.CodecStatus, LZH_OK);
    EXPECT_EQ(static_cast<long>(ReadFileBytes(Path("offsets")).size()), (bits + 7) / 8);

    // The record is not reset between the two halves, so the bit reader's fields are set here;
    // RefillInput sets the byte position.
    lzh::codec.inputBuffer = input.data();
    lzh::codec.inBits = 0;
    lzh::codec.inBitCount = 0;
    ASSERT_EQ(
        win::DosOpen(Path("offsets").string().c_str(), win::DOS_OPEN_READ, &lzh::codec.source),
        win::DOS_OK);
    lzh::RefillInput();
    // The first mismatch stops the test, since later offsets would be read from the wrong bit
    // position.
    for (int o = 0; o < 4096; ++o)
        ASSERT_EQ(lzh::DecodeOffset(), o);
    EXPECT_EQ(lzh::codec.CodecStatus, LZH_OK);
    win::_lclose(lzh::codec.source);
}

} // namespace
} // namespace lzh_test

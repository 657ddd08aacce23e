// The offset code's tables and its writer and reader.
#include "offset_code.h"

#include "bit_io.h"
#include "codec_state.h"

namespace lzh_reference {
namespace {

// The canonical prefix code for these lengths in the order of h: 1 code of 3 bits, 3 of 4,
// 8 of 5, 12 of 6, 24 of 7 and 16 of 8.
constexpr std::array<std::uint8_t, 64> kCodeLengths = {
    3, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};

constexpr std::array<std::uint8_t, 64> kCodes = {
    0x00, 0x20, 0x30, 0x40, 0x50, 0x58, 0x60, 0x68, 0x70, 0x78, 0x80, 0x88, 0x90, 0x94, 0x98, 0x9C,
    0xA0, 0xA4, 0xA8, 0xAC, 0xB0, 0xB4, 0xB8, 0xBC, 0xC0, 0xC2, 0xC4, 0xC6, 0xC8, 0xCA, 0xCC, 0xCE,
    0xD0, 0xD2, 0xD4, 0xD6, 0xD8, 0xDA, 0xDC, 0xDE, 0xE0, 0xE2, 0xE4, 0xE6, 0xE8, 0xEA, 0xEC, 0xEE,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};

// Every byte b begins with exactly one code: the one whose bits, left-aligned, match b's first
// bits. Fills the entries of each code's range with its h (or its length).
constexpr std::array<std::uint8_t, 256> DecodeTable(bool lengths) {
    std::array<std::uint8_t, 256> table{};
    for (int h = 0; h < 64; ++h) {
        int first = kCodes[h];
        int count = 1 << (8 - kCodeLengths[h]);
        for (int b = first; b < first + count; ++b)
            table[b] = static_cast<std::uint8_t>(lengths ? kCodeLengths[h] : h);
    }
    return table;
}

} // namespace

const std::array<std::uint8_t, 64> OFFSET_CODE_LEN = kCodeLengths;
const std::array<std::uint8_t, 64> OFFSET_CODE = kCodes;
const std::array<std::uint8_t, 256> OFFSET_HIGH_OF = DecodeTable(false);
const std::array<std::uint8_t, 256> OFFSET_LEN_OF = DecodeTable(true);

void EncodeOffset(std::uint16_t offset) {
    if (codec.CodecStatus != LZH_OK) return;
    int high = offset / 64;
    WriteBits(OFFSET_CODE_LEN[high], static_cast<std::uint16_t>(OFFSET_CODE[high] * 256));
    WriteBits(6, static_cast<std::uint16_t>((offset % 64) * 1024));
}

std::uint16_t DecodeOffset() {
    if (codec.CodecStatus != LZH_OK) return 0;
    std::uint16_t bits = ReadCodeByte();
    int high = OFFSET_HIGH_OF[bits];
    int more = OFFSET_LEN_OF[bits] - 2;
    for (int i = 0; i < more; ++i)
        bits = static_cast<std::uint16_t>(bits * 2 + ReadBit());
    return static_cast<std::uint16_t>(high * 64 + bits % 64);
}

} // namespace lzh_reference

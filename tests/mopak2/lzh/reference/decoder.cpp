// The decoder: header, then tokens until the header's count of bytes is out.
#include "decoder.h"

#include "byte_io.h"
#include "codec_state.h"
#include "huffman_model.h"
#include "offset_code.h"

namespace lzh_reference {
namespace {

constexpr int kHeaderSize = 4;

// Puts one produced byte to the target and into the window.
void Produce(std::uint8_t byte, std::uint16_t& current) {
    WriteByte(byte);
    codec.window[current] = byte;
    current = static_cast<std::uint16_t>((current + 1) & WINDOW_MASK);
}

} // namespace

void ExpandStream() {
    std::uint32_t header = 0;
    for (int i = 0; i < kHeaderSize; ++i)
        header |= static_cast<std::uint32_t>(ReadByte()) << (8 * i);
    auto unpackedSize = static_cast<std::int32_t>(header);
    // A source shorter than its header is cut short.
    if (codec.bytesPastEnd > 0 && codec.CodecStatus == LZH_OK) codec.CodecStatus = LZH_READ_OVERRUN;
    if (codec.CodecStatus != LZH_OK || unpackedSize == 0) return;

    ResetModel();
    ResetWindow();
    auto current = static_cast<std::uint16_t>(START_POSITION);
    // 64 bits: a damaged stream may copy a match past a header count near the 32-bit limit.
    std::int64_t produced = 0;
    while (produced < unpackedSize) {
        if (codec.CodecStatus != LZH_OK) return;
        int symbol = DecodeSymbol();
        if (symbol < 256) {
            Produce(static_cast<std::uint8_t>(symbol), current);
            ++produced;
            continue;
        }
        std::uint16_t offset = DecodeOffset();
        auto copyStart = static_cast<std::uint16_t>((current - offset - 1) & WINDOW_MASK);
        int length = symbol - MATCH_SYMBOL_BASE;
        for (int k = 0; k < length; ++k) {
            if (codec.CodecStatus != LZH_OK) return;
            Produce(codec.window[(copyStart + k) & WINDOW_MASK], current);
            ++produced;
        }
    }
}

} // namespace lzh_reference

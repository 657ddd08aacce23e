// The decoder: header, then tokens until the header's count of bytes is out.
//
// The produced bytes go into a straight line (history) that begins with the start-of-run window;
// a match of offset o copies from o + 1 bytes back in the line, which is the window position
// (current - o - 1) mod 4096 of the ring. Output blocks of 10240 bytes are taken from the line
// and written as soon as a token completes them: no read of the source lies between a block's
// last byte and its write, so blocks are written, and a failed write stops the run, at the same
// points of the stream as when every byte went through the output buffer on its own.
#include "mopak2/lzh/decoder.h"

#include <cstring>

#include "mopak2/lzh/bit_io.h"
#include "mopak2/lzh/byte_io.h"
#include "mopak2/lzh/codec_state.h"
#include "mopak2/lzh/huffman_model.h"
#include "mopak2/lzh/offset_code.h"

namespace lzh {
namespace {

constexpr int kHeaderSize = 4;
// The walk down a code counts it as it goes unless one code in kTiedShare or more met a node
// that moved; then the count climbs from the leaf instead.
constexpr unsigned kTiedShare = 4;

// Copies length bytes from distance bytes back to the end of the line. A distance of 8 or more
// lets 8 bytes move at a time (each word is read before the copy can overwrite it); the first 16
// bytes move without a loop, since most matches are no longer, writing up to 13 bytes of slack
// beyond the end. A shorter distance repeats a pattern that the copy itself produces, one byte
// at a time.
void CopyMatch(std::uint8_t* to, unsigned distance, int length) {
    const std::uint8_t* from = to - distance;
    if (distance >= 8) [[likely]] {
        std::memcpy(to, from, 8);
        std::memcpy(to + 8, from + 8, 8);
        for (int k = 16; k < length; k += 8)
            std::memcpy(to + k, from + k, 8);
    } else {
        for (int k = 0; k < length; ++k)
            to[k] = from[k];
    }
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
    KeepCodeTable();
    // The window at the start of a run, oldest position first: 4036 to 4095 hold 0 (as the
    // library leaves them), 0 to 4035 spaces.
    std::uint8_t* const line = codec.history;
    std::memset(line, 0, WINDOW_SIZE - START_POSITION);
    std::memset(line + WINDOW_SIZE - START_POSITION, FILL_BYTE, START_POSITION);
    int end = HISTORY_START;        // where the next byte goes
    int blockStart = HISTORY_START; // the first byte not yet written to the target
    // 64 bits: a damaged stream may copy a match past a header count near the 32-bit limit.
    std::int64_t produced = 0;
    BitReader in;
    // How a code is counted is chosen for each output block by how often the codes of the
    // block before met a node that moved.
    bool walkCounts = true;
    unsigned tied = 0;
    unsigned symbols = 0;
    // A failure ends the run before the next token's bytes are produced; the bytes of a token
    // whose reading failed are not produced either, since the export never writes them.
    while (produced < unpackedSize) {
        int symbol = walkCounts ? DecodeSymbol(in, tied) : DecodeSymbolPlainWalk(in, tied);
        ++symbols;
        if (codec.CodecStatus != LZH_OK) break;
        if (symbol < 256) {
            line[end++] = static_cast<std::uint8_t>(symbol);
            ++produced;
        } else {
            unsigned distance = DecodeOffset(in) + 1u;
            if (codec.CodecStatus != LZH_OK) break;
            int length = symbol - MATCH_SYMBOL_BASE;
            CopyMatch(line + end, distance, length);
            end += length;
            produced += length;
        }
        if (end - blockStart >= IO_BUFFER_SIZE) {
            std::memcpy(codec.outputBuffer, line + blockStart, IO_BUFFER_SIZE);
            codec.outputPos = IO_BUFFER_SIZE;
            FlushOutput();
            if (codec.CodecStatus != LZH_OK) break;
            blockStart += IO_BUFFER_SIZE;
            walkCounts = tied * kTiedShare < symbols;
            tied = 0;
            symbols = 0;
            if (end + IO_BUFFER_SIZE + LOOKAHEAD + COPY_SLACK > HISTORY_SIZE) {
                // No room for another block: the last 4096 bytes (which hold the few bytes not
                // yet written) move to the front.
                int shift = end - WINDOW_SIZE;
                std::memmove(line, line + shift, WINDOW_SIZE);
                end -= shift;
                blockStart -= shift;
            }
        }
    }
    in.Save();
    // The bytes of the last, partial block wait in the output buffer for the export.
    if (codec.CodecStatus == LZH_OK) {
        codec.outputPos = end - blockStart;
        std::memcpy(codec.outputBuffer, line + blockStart,
                    static_cast<std::size_t>(end - blockStart));
    }
}

} // namespace lzh

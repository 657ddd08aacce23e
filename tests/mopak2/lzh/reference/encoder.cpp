// The encoder's driver: a look-ahead of 60 bytes moves through the window; each token codes the
// longest match the trees found for the current position, or one literal.
#include "encoder.h"

#include "bit_io.h"
#include "byte_io.h"
#include "codec_state.h"
#include "huffman_model.h"
#include "match_trees.h"
#include "offset_code.h"

namespace lzh_reference {
namespace {

std::uint16_t NextPosition(std::uint16_t position) {
    return static_cast<std::uint16_t>((position + 1) & WINDOW_MASK);
}

} // namespace

void CompressStream(std::int32_t size) {
    auto header = static_cast<std::uint32_t>(size);
    for (int i = 0; i < 4; ++i)
        WriteByte(static_cast<std::uint8_t>(header >> (8 * i)));
    if (size == 0 || codec.CodecStatus != LZH_OK) return;

    ResetModel();
    ClearMatchTrees();
    std::uint16_t evict = 0; // the position the next source byte replaces: current + 60
    auto current = static_cast<std::uint16_t>(START_POSITION);
    ResetWindow();

    int lookahead = 0; // source bytes from current on that are not coded yet
    while (lookahead < LOOKAHEAD && InputLeft()) {
        codec.window[START_POSITION + lookahead] = ReadByte();
        ++lookahead;
    }
    // The spaces before the data enter the trees, so the first bytes can match them.
    for (int i = 1; i <= LOOKAHEAD; ++i)
        InsertPosition(static_cast<std::uint16_t>(START_POSITION - i));
    InsertPosition(current);

    while (lookahead != 0) {
        if (codec.matchLength > lookahead)
            codec.matchLength = static_cast<std::uint16_t>(lookahead);
        if (codec.matchLength >= MIN_MATCH) {
            EncodeSymbol(codec.matchLength + MATCH_SYMBOL_BASE);
            EncodeOffset(codec.matchOffset);
        } else {
            codec.matchLength = 1;
            EncodeSymbol(codec.window[current]);
        }
        int last = codec.matchLength;
        int i = 0;
        if (codec.CodecStatus != LZH_OK) return;
        while (i < last && InputLeft()) {
            ++i;
            RemovePosition(evict);
            std::uint8_t byte = ReadByte();
            codec.window[evict] = byte;
            if (evict < MIRROR_SIZE) codec.window[evict + WINDOW_SIZE] = byte;
            evict = NextPosition(evict);
            current = NextPosition(current);
            InsertPosition(current);
        }
        if (codec.CodecStatus != LZH_OK) return;
        // The source has ended: the look-ahead shrinks.
        while (i < last) {
            ++i;
            RemovePosition(evict);
            evict = NextPosition(evict);
            current = NextPosition(current);
            --lookahead;
            if (lookahead != 0) InsertPosition(current);
        }
    }
    FlushBits();
}

} // namespace lzh_reference

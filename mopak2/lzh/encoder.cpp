// The encoder's driver: a look-ahead of 60 bytes moves through the window; each token codes the
// longest match the trees found for the current position, or one literal.
#include "mopak2/lzh/encoder.h"

#include "mopak2/lzh/bit_io.h"
#include "mopak2/lzh/byte_io.h"
#include "mopak2/lzh/codec_state.h"
#include "mopak2/lzh/huffman_model.h"
#include "mopak2/lzh/match_trees.h"
#include "mopak2/lzh/offset_code.h"

namespace lzh {
namespace {

// A position inside a match whose string begins as the one the match's distance back for at least
// this many more bytes goes into its tree from that one rather than from the tree's root. With a
// shorter common beginning the two lie far apart in the tree, and the way from one to the other
// costs about as much as the descent from the root; two positions that go in together (whose two
// descents from the root the processor follows at once) take the way from their neighbours only
// from a longer common beginning than a position alone.
constexpr int kNearFrom = 6;
constexpr int kNearFromAlone = 3;

std::uint16_t NextPosition(std::uint16_t position) {
    return static_cast<std::uint16_t>((position + 1) & WINDOW_MASK);
}

// The window position distance places before position.
std::uint16_t PositionBefore(std::uint16_t position, unsigned distance) {
    return static_cast<std::uint16_t>((position - distance) & WINDOW_MASK);
}

// The next source byte takes the place of window position p (and of its copy behind the ring).
void TakeByte(std::uint16_t p) {
    std::uint8_t byte = ReadByte();
    codec.trees.window[p] = byte;
    if (p < MIRROR_SIZE) codec.trees.window[p + WINDOW_SIZE] = byte;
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
        codec.trees.window[START_POSITION + lookahead] = ReadByte();
        ++lookahead;
    }
    // The spaces before the data enter the trees, so the first bytes can match them.
    for (int i = 1; i <= LOOKAHEAD; ++i)
        InsertPositionOnly(static_cast<std::uint16_t>(START_POSITION - i));
    ForgetChainEnds();
    InsertPosition(current);
    // Whether the position after current is in its tree already, with aheadMatch its match.
    bool ahead = false;
    Match aheadMatch{0, 0};

    while (lookahead != 0) {
        if (codec.trees.matchLength > lookahead)
            codec.trees.matchLength = static_cast<std::uint16_t>(lookahead);
        if (codec.trees.matchLength >= MIN_MATCH) {
            EncodeSymbol(codec.trees.matchLength + MATCH_SYMBOL_BASE);
            EncodeOffset(codec.trees.matchOffset);
        } else {
            codec.trees.matchLength = 1;
            EncodeSymbol(codec.trees.window[current]);
        }
        int last = codec.trees.matchLength;
        // Inside a match, each position's string begins as the one the same distance back.
        unsigned distance = last >= MIN_MATCH ? codec.trees.matchOffset + 1u : 0u;
        int i = 0;
        if (codec.CodecStatus != LZH_OK) return;
        while (i < last && InputLeft()) {
            ++i;
            current = NextPosition(current);
            if (ahead) {
                // This position went in along with the one before.
                ahead = false;
                codec.trees.matchLength = aheadMatch.length;
                codec.trees.matchOffset = aheadMatch.offset;
                continue;
            }
            RemovePosition(evict);
            TakeByte(evict);
            evict = NextPosition(evict);
            // Two positions go into their trees together when their trees differ and the next
            // oldest position lies in a third one: that position is taken out and its byte
            // replaced first, which changes nothing for the current position (the new byte
            // lies beyond its 60 bytes).
            std::uint16_t following = NextPosition(current);
            // Only the last position of a token asks for its match: the next token codes it.
            if (codec.trees.window[following] == codec.trees.window[current] ||
                codec.trees.window[evict] == codec.trees.window[current]) {
                if (i == last)
                    InsertPosition(current);
                else if (distance != 0 && last - i >= kNearFromAlone)
                    InsertPositionOnly(current, PositionBefore(current, distance));
                else
                    InsertPositionOnly(current);
            } else if (i < last && InputLeft()) {
                ++i;
                RemovePosition(evict);
                TakeByte(evict);
                evict = NextPosition(evict);
                std::uint16_t nearCurrent = NO_NODE;
                std::uint16_t nearFollowing = NO_NODE;
                if (distance != 0 && last - i >= kNearFrom) {
                    nearCurrent = PositionBefore(current, distance);
                    nearFollowing = PositionBefore(following, distance);
                }
                InsertPair(current, following, i == last, nearCurrent, nearFollowing);
                current = following;
            } else if (NextReadIsQuiet()) {
                // The token ends here: the first position of the next one goes in now, its byte
                // taken ahead of this token's code, which no reader or writer can tell.
                RemovePosition(evict);
                TakeByte(evict);
                evict = NextPosition(evict);
                aheadMatch = InsertBothOfPair(current, following);
                ahead = true;
            } else {
                InsertPosition(current);
            }
        }
        if (codec.CodecStatus != LZH_OK) return;
        // The source has ended: the look-ahead shrinks.
        while (i < last) {
            ++i;
            RemovePosition(evict);
            evict = NextPosition(evict);
            current = NextPosition(current);
            --lookahead;
            if (lookahead == 0) continue;
            if (i == last)
                InsertPosition(current);
            else
                InsertPositionOnly(current);
        }
    }
    FlushBits();
}

} // namespace lzh

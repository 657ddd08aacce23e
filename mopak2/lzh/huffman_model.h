// The adaptive Huffman model of the symbols (314: literal bytes and match lengths), run in lock
// step by the encoder and the decoder.
#pragma once

#include <cstdint>

#include "mopak2/lzh/bit_io.h"
#include "mopak2/lzh/codec_state.h"

namespace lzh {

// Builds the initial tree: every symbol weighs 1, leaves at nodes 0 to 313 in symbol order.
void ResetModel();
// Counts one occurrence of symbol and restores the order of the weights; rebuilds the tree
// first when the root's weight has reached WEIGHT_LIMIT.
void CountSymbol(int symbol);
// The longest path from a leaf up to the root that CountSymbolOnPath takes (a tree whose root
// weighs below 0x8000 is far less deep; a deeper path is counted by CountSymbol).
constexpr int MAX_PATH = 64;
// CountSymbol for a symbol whose leaf the caller has just reached: path holds the nodes from the
// leaf's node up to the root's child, depth of them.
void CountSymbolOnPath(int symbol, const std::uint16_t* path, int depth);
// Halves every leaf's weight (odd weights upwards) and builds the tree again.
void RebuildModel();
// Writes the code of symbol (the branches from the root to its leaf), then counts it.
void EncodeSymbol(int symbol);
// Reads one code, counts its symbol and gives it.
int DecodeSymbol();
// The same with a reader that the caller holds: the decoder's loop, into which it is inlined so
// that the reader stays in registers.
inline int DecodeSymbol(BitReader& in) {
    if (codec.CodecStatus != LZH_OK) return 0;
    // One bit per branch from the root down. The nodes passed are kept for the count, from the
    // leaf up. While the reader holds enough bits, the walk takes them from a copy in a register;
    // the rest of a longer code, and codes near the end of a block, go one read at a time.
    constexpr int kFastBits = 32;
    const std::uint16_t* const child = codec.child;
    std::uint16_t path[MAX_PATH];
    int depth = 0;
    unsigned node = ROOT_NODE;
    unsigned c = child[ROOT_NODE];
    // Loading ahead has no effect of its own, so it waits until the bits held run short.
    if (!in.Holds(kFastBits)) in.LoadAhead();
    if (in.Holds(kFastBits)) {
        std::uint64_t bits = in.Peek(64);
        while (c < NODE_COUNT && depth < kFastBits) {
            node = c + static_cast<unsigned>(bits >> 63);
            bits <<= 1;
            path[MAX_PATH - 1 - depth] = static_cast<std::uint16_t>(node);
            ++depth;
            c = child[node];
        }
        in.Skip(depth);
    }
    while (c < NODE_COUNT) {
        node = c + in.Bit();
        if (depth < MAX_PATH) path[MAX_PATH - 1 - depth] = static_cast<std::uint16_t>(node);
        ++depth;
        c = child[node];
    }
    int symbol = static_cast<int>(c) - NODE_COUNT;
    CountSymbolOnPath(symbol, depth <= MAX_PATH ? path + MAX_PATH - depth : path, depth);
    return symbol;
}

} // namespace lzh

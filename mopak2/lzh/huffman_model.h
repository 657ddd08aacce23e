// The adaptive Huffman model of the symbols (314: literal bytes and match lengths), run in lock
// step by the encoder and the decoder.
#pragma once

#include <bit>
#include <cstdint>

#include "mopak2/lzh/bit_io.h"
#include "mopak2/lzh/codec_state.h"

namespace lzh {

// Builds the initial tree: every symbol weighs 1, leaves at nodes 0 to 313 in symbol order.
void ResetModel();
// Builds the decoder's code table and keeps it current with the tree from now on, until the
// next ResetModel.
void KeepCodeTable();
// Counts one occurrence of symbol and restores the order of the weights; rebuilds the tree
// first when the root's weight has reached WEIGHT_LIMIT.
void CountSymbol(int symbol);
// The longest path from a leaf up to the root that CountSymbolOnPath takes (a tree whose root
// weighs below 0x8000 is far less deep; a deeper path is counted by CountSymbol).
constexpr int MAX_PATH = 64;
// CountSymbol for a symbol whose leaf the caller has just reached: path holds the nodes from the
// leaf's node up to the root's child, depth of them.
void CountSymbolOnPath(int symbol, const std::uint16_t* path, int depth);
// The count of a symbol whose walk down the path has already added 1 to each node of it, from
// path[0] (the leaf's node) up to the root's child, depth of them (at most 32): bit j of ties
// tells that path[j] weighed as much as the node after it (its count moves it), and at least
// one is set. The root weighs less than WEIGHT_LIMIT.
void CountCountedPathFromTie(std::uint16_t* path, int depth, std::uint32_t ties);
// CountCountedPathFromTie for a path of the code table, which runs the other way, from the root's
// child down to the leaf's node: bit j of ties is about path[depth - 1 - j].
void CountTablePathFromTie(const std::uint16_t* path, int depth, std::uint32_t ties);
// Takes back the additions of a walk down to the n nodes of path (the leaf's node first) and
// counts symbol as CountSymbolOnPath does.
void CountSymbolAfterWalk(int symbol, std::uint16_t* path, int depth, int n);
// Adds 1 to node k and to every node above it by the parent links, keeping the order of the
// weights; gives whether any node moved. The root weighs less than WEIGHT_LIMIT.
bool CountUpFromNode(unsigned k);
// Halves every leaf's weight (odd weights upwards) and builds the tree again.
void RebuildModel();
// Writes the code of symbol (the branches from the root to its leaf), then counts it.
void EncodeSymbol(int symbol);
// Reads one code, counts its symbol and gives it.
int DecodeSymbol();
// The same with a reader that the caller holds: the decoder's loop, into which it is inlined so
// that the reader stays in registers. The walk down adds the counts as it goes, which costs
// least while ties are rare (DecodeSymbolPlainWalk is the way for a stream where they are not).
// Adds 1 to tied when a node of the code's path weighed as much as the node after it (its count
// moved it).
[[gnu::always_inline]] inline int DecodeSymbol(BitReader& in, unsigned& tied) {
    if (codec.CodecStatus != LZH_OK) return 0;
    // The walk notes in ties the nodes that weigh as much as the node after them (their counts
    // move them), one bit per node, the leaf's node lowest; the count of the others is one
    // addition each. A node whose neighbour is on the path (its parent) weighs less than it
    // before and after the neighbour's count, so the bits do not depend on the order of the
    // counts. While the reader holds enough bits, the walk takes them from a copy in a register;
    // the rest of a longer code, and codes near the end of a block, go one read at a time.
    constexpr int kFastBits = 32;
    const std::uint16_t* const child = codec.child;
    std::uint16_t* const weight = codec.weight;
    std::uint16_t path[MAX_PATH];
    std::uint16_t* top = path + MAX_PATH; // the path grows down from here, so it ends leaf first
    std::uint32_t ties = 0;
    unsigned c = child[ROOT_NODE];
    // Loading ahead has no effect of its own, so it waits until the bits held run short.
    if (!in.Holds(kFastBits)) in.LoadAhead();
    if (in.Holds(kFastBits)) {
        std::uint64_t bits = in.Peek(64);
        if (codec.codeTableKept && weight[ROOT_NODE] != WEIGHT_LIMIT) [[likely]] {
            // The first TABLE_BITS branches at once.
            auto first = static_cast<unsigned>(bits >> (64 - TABLE_BITS));
            unsigned entry = codec.codeTable[first];
            unsigned reached = child[entry & 0x3FF];
            const std::uint16_t* const tablePath = codec.codePath[first];
            if (reached >= NODE_COUNT) [[likely]] {
                // A code of up to TABLE_BITS bits: the count adds 1 to each node of the whole
                // table path as it notes the ties (the spare nodes take the additions beyond the
                // leaf's node), so that it needs no branch on the code's length.
#pragma GCC unroll 8
                for (int i = 0; i < TABLE_BITS; ++i) {
                    unsigned node = tablePath[i];
                    unsigned w = weight[node];
                    weight[node] = static_cast<std::uint16_t>(w + 1);
                    ties = ties << 1 | std::uint32_t{w == weight[node + 1]};
                }
                auto length = static_cast<int>(entry >> 10);
                in.Skip(length);
                ties >>= TABLE_BITS - length;
                if (ties == 0) [[likely]] {
                    ++weight[ROOT_NODE];
                } else {
                    ++tied;
                    CountTablePathFromTie(tablePath, length, ties);
                }
                return static_cast<int>(reached) - NODE_COUNT;
            }
            // A longer code goes on below the table's node by single branches.
#pragma GCC unroll 8
            for (int i = 0; i < TABLE_BITS; ++i) {
                unsigned node = tablePath[i];
                *--top = static_cast<std::uint16_t>(node);
                unsigned w = weight[node];
                weight[node] = static_cast<std::uint16_t>(w + 1);
                ties = ties << 1 | std::uint32_t{w == weight[node + 1]};
            }
            bits <<= TABLE_BITS;
            c = reached;
        }
        std::uint16_t* const end = path + MAX_PATH - kFastBits;
        while (c < NODE_COUNT && top != end) {
            unsigned node = c + static_cast<unsigned>(bits >> 63);
            bits <<= 1;
            *--top = static_cast<std::uint16_t>(node);
            unsigned w = weight[node];
            weight[node] = static_cast<std::uint16_t>(w + 1);
            ties = ties << 1 | std::uint32_t{w == weight[node + 1]};
            c = child[node];
        }
        in.Skip(static_cast<int>(path + MAX_PATH - top));
    }
    if (c < NODE_COUNT || weight[ROOT_NODE] == WEIGHT_LIMIT) [[unlikely]] {
        // The rest of a long code, one read at a time, or a rebuild before the count.
        int counted = static_cast<int>(path + MAX_PATH - top);
        int depth = counted;
        while (c < NODE_COUNT) {
            unsigned node = c + in.Bit();
            if (depth < MAX_PATH) path[MAX_PATH - 1 - depth] = static_cast<std::uint16_t>(node);
            ++depth;
            c = child[node];
        }
        int symbol = static_cast<int>(c) - NODE_COUNT;
        if (codec.CodecStatus != LZH_OK) return symbol;
        std::uint16_t* leafFirst = depth <= MAX_PATH ? path + MAX_PATH - depth : path;
        CountSymbolAfterWalk(symbol, leafFirst, depth, counted);
        return symbol;
    }
    auto depth = static_cast<int>(path + MAX_PATH - top);
    if (ties == 0) [[likely]] {
        ++weight[ROOT_NODE];
    } else {
        ++tied;
        CountCountedPathFromTie(top, depth, ties);
    }
    return static_cast<int>(c) - NODE_COUNT;
}

// DecodeSymbol for a stream whose codes mostly meet a node that moves (incompressible data): the
// walk down only reads the code, and the count climbs from the leaf's node by the parent links,
// since after the exchange that most counts begin with, the leaf has another parent and the
// nodes of the path would not be counted anyway. Adds 1 to tied when a node moved.
[[gnu::always_inline]] inline int DecodeSymbolPlainWalk(BitReader& in, unsigned& tied) {
    if (codec.CodecStatus != LZH_OK) return 0;
    constexpr int kFastBits = 32;
    const std::uint16_t* const child = codec.child;
    if (!in.Holds(kFastBits)) in.LoadAhead();
    if (in.Holds(kFastBits) && codec.codeTableKept && codec.weight[ROOT_NODE] != WEIGHT_LIMIT)
        [[likely]] {
        std::uint64_t bits = in.Peek(64);
        auto first = static_cast<unsigned>(bits >> (64 - TABLE_BITS));
        unsigned entry = codec.codeTable[first];
        unsigned node = entry & 0x3FF;
        unsigned c = child[node];
        int length = static_cast<int>(entry >> 10);
        if (c < NODE_COUNT) {
            bits <<= TABLE_BITS;
            do {
                node = c + static_cast<unsigned>(bits >> 63);
                bits <<= 1;
                ++length;
                c = child[node];
            } while (c < NODE_COUNT && length < kFastBits);
        }
        if (c >= NODE_COUNT) [[likely]] {
            in.Skip(length);
            tied += CountUpFromNode(node) ? 1u : 0u;
            return static_cast<int>(c) - NODE_COUNT;
        }
    }
    // A very long code, codes near the end of a block, or a rebuild before the count.
    unsigned c = child[ROOT_NODE];
    while (c < NODE_COUNT)
        c = child[c + in.Bit()];
    int symbol = static_cast<int>(c) - NODE_COUNT;
    if (codec.CodecStatus != LZH_OK) return symbol;
    ++tied;
    CountSymbol(symbol);
    return symbol;
}

} // namespace lzh

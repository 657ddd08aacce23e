// The adaptive Huffman model of the symbols (314: literal bytes and match lengths), run in lock
// step by the encoder and the decoder.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "mopak2/lzh/bit_io.h"
#include "mopak2/lzh/codec_state.h"

namespace lzh {

// Builds the initial tree: every symbol weighs 1, leaves at nodes 0 to 313 in symbol order.
void ResetModel();
// Builds the decoder's code table and keeps it current with the tree from now on, until the
// next ResetModel.
void KeepCodeTable();
// Counts one occurrence of symbol and restores the order of the weights; rebuilds the tree
// first when the root's weight has reached WEIGHT_LIMIT. Gives whether any node moved.
bool CountSymbol(int symbol);
// The longest path from a leaf up to the root that the encoder counts along (a tree whose root
// weighs below 0x8000 is far less deep; a deeper path is counted by CountSymbol).
constexpr int MAX_PATH = 64;
// The count of a symbol whose code, of depth bits (at most TABLE_BITS), the code table has read
// and whose table path (from the root's child down to the leaf's node) has been given 1 each:
// bit j of ties tells that path[depth - 1 - j] weighed as much as the node after it (its count
// moves it), and at least one is set. The root weighs less than WEIGHT_LIMIT.
void CountTablePathFromTie(const std::uint16_t* path, int depth, std::uint32_t ties);
// Adds 1 to the leaf's node k, at depth (the code's length), and to every node above it by the
// parent links, keeping the order of the weights; gives whether any node moved. Up to the first
// node that moves, the climb counts the depth + 1 nodes it passes to the root, so that its end
// does not wait for the last parent link. The root weighs less than WEIGHT_LIMIT.
bool CountUpFromLeaf(unsigned k, int depth);
// Node k has just grown to weight w, above the node after it: moves it, then counts on from its
// new parent by the parent links. The root weighs less than WEIGHT_LIMIT.
void CountOnFromGrowth(unsigned k, unsigned w);
// Halves every leaf's weight (odd weights upwards) and builds the tree again.
void RebuildModel();
// Writes the code of symbol (the branches from the root to its leaf), then counts it.
void EncodeSymbol(int symbol);
// Reads one code, counts its symbol and gives it.
int DecodeSymbol();
// DecodeSymbol with the bits one read at a time and the count by the parent links, for the codes
// that the fast ways below leave: near the end of a block, very long ones, and those before a
// rebuild. Adds 1 to tied when a node moved.
int DecodeSymbolSlowly(BitReader& in, unsigned& tied);

// The entry at byte offset o (twice a node's number, as the parent links hold it) of one of the
// tree's 16-bit arrays.
template <typename T> [[gnu::always_inline]] inline T& EntryAt(T* array, unsigned o) {
    using Byte = std::conditional_t<std::is_const_v<T>, const char, char>;
    return *reinterpret_cast<T*>(reinterpret_cast<Byte*>(array) + o);
}

// The place of one of the codec state's arrays, in a register: a load by a byte offset from a
// register alone takes a cycle less than one from the codec state's place with the array's
// distance in it and a scaled index, and the climbs wait for one such load per node.
template <typename T> [[gnu::always_inline]] inline T* InRegister(T* array) {
#if defined(__GNUC__)
    asm("" : "+r"(array));
#endif
    return array;
}

// The fast ways read a code while the reader holds this many bits.
constexpr int FAST_CODE_BITS = 32;

// The rest of a code whose first TABLE_BITS bits (the top of bits) led to a node below the
// table, whose child value is c: the walk reads on from there without noting its path, and the
// count climbs from the leaf's node by the parent links. Gives the symbol, or -1 (nothing read
// or counted) for a code longer than FAST_CODE_BITS.
[[gnu::always_inline]] inline int ReadOnAndCount(BitReader& in, unsigned& tied, std::uint64_t bits,
                                                 unsigned c) {
    const std::uint16_t* const child = codec.child;
    unsigned node = 0;
    int length = TABLE_BITS;
    bits <<= TABLE_BITS;
    do {
        node = c + static_cast<unsigned>(bits >> 63);
        bits <<= 1;
        ++length;
        c = child[node];
    } while (c < NODE_COUNT && length < FAST_CODE_BITS);
    if (c < NODE_COUNT) [[unlikely]]
        return -1;
    in.Skip(length);
    tied += CountUpFromLeaf(node, length) ? 1u : 0u;
    return static_cast<int>(c) - NODE_COUNT;
}

// The table's path of a code (TABLE_BITS nodes, from the root's child down) given 1 each, noting
// in ties, one bit per node, those that weighed as much as the node after it, the lowest node in
// bit 0.
[[gnu::always_inline]] inline std::uint32_t AddAlongTablePath(const std::uint16_t* tablePath) {
    std::uint16_t* const weight = codec.weight;
    std::uint32_t ties = 0;
#pragma GCC unroll 8
    for (int i = 0; i < TABLE_BITS; ++i) {
        unsigned node = tablePath[i];
        unsigned w = weight[node];
        weight[node] = static_cast<std::uint16_t>(w + 1);
        ties = ties << 1 | std::uint32_t{w == weight[node + 1]};
    }
    return ties;
}

// ReadOnAndCount for the codes whose table path is counted by the table: the count climbs from
// the leaf's node by the parent links up to top, the path's lowest node, which the climb meets
// when no node below it moves; the nodes from top up are then counted along the table's path
// as a short code's are. When a node below top moves, the count goes on by the parent links.
[[gnu::always_inline]] inline int ReadOnAndCountToTable(BitReader& in, unsigned& tied,
                                                        std::uint64_t bits, unsigned c,
                                                        unsigned top,
                                                        const std::uint16_t* tablePath) {
    const std::uint16_t* const child = codec.child;
    std::uint16_t* const weight = codec.weight;
    unsigned node = 0;
    int length = TABLE_BITS;
    bits <<= TABLE_BITS;
    do {
        node = c + static_cast<unsigned>(bits >> 63);
        bits <<= 1;
        ++length;
        c = child[node];
    } while (c < NODE_COUNT && length < FAST_CODE_BITS);
    if (c < NODE_COUNT) [[unlikely]]
        return -1;
    in.Skip(length);
    // The climb goes by the nodes' byte offsets, which the parent links hold.
    const std::uint16_t* const parent = InRegister(codec.parent);
    unsigned o = 2 * node;
    do {
        unsigned w = EntryAt(weight, o);
        if (w == EntryAt(weight, o + 2)) [[unlikely]] {
            ++tied;
            CountOnFromGrowth(o >> 1, w + 1);
            return static_cast<int>(c) - NODE_COUNT;
        }
        EntryAt(weight, o) = static_cast<std::uint16_t>(w + 1);
        o = EntryAt(parent, o);
    } while (o != 2 * top);
    std::uint32_t ties = AddAlongTablePath(tablePath);
    if (ties == 0) [[likely]] {
        ++weight[ROOT_NODE];
    } else {
        ++tied;
        CountTablePathFromTie(tablePath, TABLE_BITS, ties);
    }
    return static_cast<int>(c) - NODE_COUNT;
}

// DecodeSymbol with a reader that the caller holds: the decoder's loop, into which it is inlined
// so that the reader stays in registers. Adds 1 to tied when a node of the code's path weighed as
// much as the node after it (its count moved it).
//
// A code of up to TABLE_BITS bits is read from the code table, and its count adds 1 to each node
// of the table's path as it notes in ties the nodes that weigh as much as the node after them
// (their counts move them), one bit per node; the count of the others is one addition each. A
// node whose neighbour is on the path (its parent) weighs less than it before and after the
// neighbour's count, so the bits do not depend on the order of the counts. The spare nodes of a
// short path take the additions beyond the leaf's node, so that the count needs no branch on the
// code's length. A longer code is read on below the table (ReadOnAndCountToTable).
[[gnu::always_inline]] inline int DecodeSymbol(BitReader& in, unsigned& tied) {
    if (codec.CodecStatus != LZH_OK) return 0;
    const std::uint16_t* const child = codec.child;
    std::uint16_t* const weight = codec.weight;
    // Loading ahead has no effect of its own, so it waits until the bits held run short.
    if (!in.Holds(FAST_CODE_BITS)) in.LoadAhead();
    if (in.Holds(FAST_CODE_BITS) && codec.codeTableKept && weight[ROOT_NODE] != WEIGHT_LIMIT)
        [[likely]] {
        std::uint64_t bits = in.Peek(64);
        auto first = static_cast<unsigned>(bits >> (64 - TABLE_BITS));
        unsigned entry = codec.codeTable[first];
        unsigned reached = child[entry & 0x3FF];
        const std::uint16_t* const tablePath = codec.codePath[first];
        if (reached >= NODE_COUNT) [[likely]] {
            std::uint32_t ties = AddAlongTablePath(tablePath);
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
        if (int symbol = ReadOnAndCountToTable(in, tied, bits, reached, entry & 0x3FF, tablePath);
            symbol >= 0) [[likely]]
            return symbol;
    }
    return DecodeSymbolSlowly(in, tied);
}

// DecodeSymbol for a stream whose codes mostly meet a node that moves (incompressible data): the
// walk only reads the code, and the count climbs from the leaf's node by the parent links, since
// after the exchange that most counts then begin with, the leaf has another parent and the nodes
// of the path would not be counted in turn anyway.
[[gnu::always_inline]] inline int DecodeSymbolPlainWalk(BitReader& in, unsigned& tied) {
    if (codec.CodecStatus != LZH_OK) return 0;
    const std::uint16_t* const child = codec.child;
    if (!in.Holds(FAST_CODE_BITS)) in.LoadAhead();
    if (in.Holds(FAST_CODE_BITS) && codec.codeTableKept && codec.weight[ROOT_NODE] != WEIGHT_LIMIT)
        [[likely]] {
        std::uint64_t bits = in.Peek(64);
        unsigned entry = codec.codeTable[bits >> (64 - TABLE_BITS)];
        unsigned node = entry & 0x3FF;
        unsigned c = child[node];
        if (c >= NODE_COUNT) {
            in.Skip(static_cast<int>(entry >> 10));
            tied += CountUpFromLeaf(node, static_cast<int>(entry >> 10)) ? 1u : 0u;
            return static_cast<int>(c) - NODE_COUNT;
        }
        if (int symbol = ReadOnAndCount(in, tied, bits, c); symbol >= 0) [[likely]]
            return symbol;
    }
    return DecodeSymbolSlowly(in, tied);
}

} // namespace lzh

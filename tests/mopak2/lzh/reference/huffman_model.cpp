// The adaptive Huffman model: a tree of 627 nodes in fixed arrays, kept ordered by weight.
//
// Invariants: weights never decrease with the node index; an internal node weighs the sum of
// its children, which sit at 2m (bit 0) and 2m + 1 (bit 1); a parent has a higher index than its
// children and node 626 is the root. All weights are 16-bit unsigned.
#include "huffman_model.h"

#include <cstring>

#include "bit_io.h"
#include "codec_state.h"

namespace lzh_reference {
namespace {

constexpr std::uint16_t kSentinelWeight = 0xFFFF;

// Points the parent links of what child value c names (a leaf, or a pair of nodes) at node.
void SetParentOf(std::uint16_t c, std::uint16_t node) {
    codec.parent[c] = node;
    if (c < NODE_COUNT) codec.parent[c + 1] = node;
}

} // namespace

void ResetModel() {
    if (codec.CodecStatus != LZH_OK) return;
    for (int s = 0; s < SYMBOL_COUNT; ++s) {
        codec.weight[s] = 1;
        codec.child[s] = static_cast<std::uint16_t>(s + NODE_COUNT);
        codec.parent[s + NODE_COUNT] = static_cast<std::uint16_t>(s);
    }
    int i = 0;
    for (int j = SYMBOL_COUNT; j < NODE_COUNT; ++j) {
        codec.weight[j] = static_cast<std::uint16_t>(codec.weight[i] + codec.weight[i + 1]);
        codec.child[j] = static_cast<std::uint16_t>(i);
        codec.parent[i] = codec.parent[i + 1] = static_cast<std::uint16_t>(j);
        i += 2;
    }
    codec.weight[NODE_COUNT] = kSentinelWeight;
    codec.parent[ROOT_NODE] = 0;
}

void RebuildModel() {
    if (codec.CodecStatus != LZH_OK) return;
    // The leaves move to the front in their order, their weights halved upwards.
    int j = 0;
    for (int i = 0; i < NODE_COUNT; ++i) {
        if (codec.child[i] >= NODE_COUNT) {
            codec.weight[j] = static_cast<std::uint16_t>((codec.weight[i] + 1) / 2);
            codec.child[j] = codec.child[i];
            ++j;
        }
    }
    // Pair the two lightest remaining nodes and insert their sum behind every node of equal or
    // lower weight.
    int i = 0;
    for (j = SYMBOL_COUNT; j < NODE_COUNT; ++j) {
        std::uint16_t sum = static_cast<std::uint16_t>(codec.weight[i] + codec.weight[i + 1]);
        codec.weight[j] = sum;
        int k = j - 1;
        while (sum < codec.weight[k])
            --k;
        ++k;
        std::size_t moved = static_cast<std::size_t>(j - k);
        std::memmove(&codec.weight[k + 1], &codec.weight[k], moved * sizeof codec.weight[0]);
        codec.weight[k] = sum;
        std::memmove(&codec.child[k + 1], &codec.child[k], moved * sizeof codec.child[0]);
        codec.child[k] = static_cast<std::uint16_t>(i);
        i += 2;
    }
    // The parent links follow from the child links; the root's stays 0.
    for (i = 0; i < NODE_COUNT; ++i)
        SetParentOf(codec.child[i], static_cast<std::uint16_t>(i));
}

void CountSymbol(int symbol) {
    if (codec.CodecStatus != LZH_OK) return;
    if (codec.weight[ROOT_NODE] == WEIGHT_LIMIT) RebuildModel();
    std::uint16_t k = codec.parent[symbol + NODE_COUNT];
    do {
        std::uint16_t w = static_cast<std::uint16_t>(codec.weight[k] + 1);
        codec.weight[k] = w;
        if (w > codec.weight[k + 1]) {
            // The order is broken: exchange k with the last node of the run of weight w - 1.
            // The sentinel ends the search at the root at the latest.
            std::uint16_t l = static_cast<std::uint16_t>(k + 1);
            while (codec.weight[l + 1] < w)
                ++l;
            codec.weight[k] = codec.weight[l];
            codec.weight[l] = w;
            std::uint16_t a = codec.child[k];
            SetParentOf(a, l);
            std::uint16_t b = codec.child[l];
            codec.child[l] = a;
            SetParentOf(b, k);
            codec.child[k] = b;
            k = l;
        }
        k = codec.parent[k];
    } while (k != 0);
}

void EncodeSymbol(int symbol) {
    if (codec.CodecStatus != LZH_OK) return;
    // The branch bits from the leaf up to the root; a code can be longer than 16 bits.
    std::uint8_t bits[NODE_COUNT];
    int depth = 0;
    std::uint16_t k = codec.parent[symbol + NODE_COUNT];
    do {
        bits[depth++] = static_cast<std::uint8_t>(k & 1);
        k = codec.parent[k];
    } while (k != ROOT_NODE);
    // Written from the root down, in pieces of at most 16 bits.
    while (depth > 0) {
        int count = depth < 16 ? depth : 16;
        std::uint16_t piece = 0;
        for (int n = 0; n < count; ++n)
            piece = static_cast<std::uint16_t>(piece | (bits[--depth] << (15 - n)));
        WriteBits(count, piece);
    }
    CountSymbol(symbol);
}

int DecodeSymbol() {
    if (codec.CodecStatus != LZH_OK) return 0;
    std::uint16_t c = codec.child[ROOT_NODE];
    while (c < NODE_COUNT)
        c = codec.child[c + ReadBit()];
    int symbol = c - NODE_COUNT;
    CountSymbol(symbol);
    return symbol;
}

} // namespace lzh_reference

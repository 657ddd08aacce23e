// The adaptive Huffman model: a tree of 627 nodes in fixed arrays, kept ordered by weight.
//
// Invariants: weights never decrease with the node index; an internal node weighs the sum of
// its children, which sit at 2m (bit 0) and 2m + 1 (bit 1); a parent has a higher index than its
// children and node 626 is the root. All weights are 16-bit unsigned.
#include "mopak2/lzh/huffman_model.h"

#include <cstring>

#include "mopak2/lzh/bit_io.h"
#include "mopak2/lzh/codec_state.h"

namespace lzh {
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

namespace {

// Node k has just grown to weight w, above the node after it: exchanges it with the last node
// of the run of weight w - 1 behind it, l, and gives l. The whole subtrees move; the sibling
// pairs stay where they are. The sentinel ends the search at the root at the latest.
unsigned Exchange(unsigned k, unsigned w) {
    std::uint16_t* const weight = codec.weight;
    unsigned l = k + 1;
    while (weight[l + 1] < w)
        ++l;
    weight[k] = weight[l];
    weight[l] = static_cast<std::uint16_t>(w);
    std::uint16_t a = codec.child[k];
    std::uint16_t b = codec.child[l];
    SetParentOf(a, static_cast<std::uint16_t>(l));
    SetParentOf(b, static_cast<std::uint16_t>(k));
    codec.child[l] = a;
    codec.child[k] = b;
    return l;
}

// Adds 1 to node k and to every node above it, up to the root, keeping the order of the weights.
void CountUpFrom(unsigned k) {
    std::uint16_t* const weight = codec.weight;
    do {
        unsigned w = weight[k] + 1u;
        weight[k] = static_cast<std::uint16_t>(w);
        if (w > weight[k + 1]) k = Exchange(k, w);
        k = codec.parent[k];
    } while (k != 0);
}

} // namespace

void CountSymbol(int symbol) {
    if (codec.CodecStatus != LZH_OK) return;
    if (codec.weight[ROOT_NODE] == WEIGHT_LIMIT) RebuildModel();
    CountUpFrom(codec.parent[symbol + NODE_COUNT]);
}

namespace {

// The body of CountSymbolOnPath, inlined into the coders' calls.
inline void CountAlongPath(int symbol, const std::uint16_t* path, int depth) {
    if (codec.weight[ROOT_NODE] == WEIGHT_LIMIT || depth > MAX_PATH) {
        CountSymbol(symbol);
        return;
    }
    // The parent of each node is the next one on the path, so the additions need not wait for
    // parent links to be fetched one after the other. An exchange moves the count to node l,
    // whose parent is often the next node on the path all the same; when it is not, the count
    // goes on by the parent links.
    std::uint16_t* const weight = codec.weight;
    for (int j = 0; j < depth; ++j) {
        unsigned k = path[j];
        unsigned w = weight[k] + 1u;
        weight[k] = static_cast<std::uint16_t>(w);
        if (w > weight[k + 1]) [[unlikely]] {
            unsigned up = codec.parent[Exchange(k, w)];
            unsigned next = j + 1 < depth ? path[j + 1] : ROOT_NODE;
            if (up != next) {
                CountUpFrom(up);
                return;
            }
        }
    }
    ++weight[ROOT_NODE];
}

} // namespace

void CountSymbolOnPath(int symbol, const std::uint16_t* path, int depth) {
    if (codec.CodecStatus != LZH_OK) return;
    CountAlongPath(symbol, path, depth);
}

void EncodeSymbol(int symbol) {
    if (codec.CodecStatus != LZH_OK) return;
    // The branch bits from the leaf up to the root; the last one found is the first to write.
    // A code longer than a piece of 56 bits (possible after long, very uneven runs) is collected
    // in pieces from the leaf up and written from the root down.
    // The nodes passed on the way up are kept for the count.
    constexpr int kPiece = 56;
    std::uint64_t pieces[NODE_COUNT / kPiece + 1];
    std::uint16_t path[MAX_PATH];
    int full = 0;
    int depth = 0;
    int length = 0;
    std::uint64_t code = 0;
    unsigned k = codec.parent[symbol + NODE_COUNT];
    do {
        if (depth == kPiece) [[unlikely]] {
            pieces[full++] = code;
            code = 0;
            depth = 0;
        }
        code |= std::uint64_t{k & 1u} << depth;
        ++depth;
        if (length < MAX_PATH) path[length] = static_cast<std::uint16_t>(k);
        ++length;
        k = codec.parent[k];
    } while (k != ROOT_NODE);
    PutBits(depth, code);
    while (full > 0)
        PutBits(kPiece, pieces[--full]);
    if (codec.CodecStatus == LZH_OK) CountAlongPath(symbol, path, length);
}

int DecodeSymbol() {
    if (codec.CodecStatus != LZH_OK) return 0;
    BitReader in;
    int symbol = DecodeSymbol(in);
    in.Save();
    return symbol;
}

} // namespace lzh

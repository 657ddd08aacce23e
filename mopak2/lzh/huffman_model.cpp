// The adaptive Huffman model: a tree of 627 nodes in fixed arrays, kept ordered by weight.
//
// Invariants: weights never decrease with the node index; an internal node weighs the sum of
// its children, which sit at 2m (bit 0) and 2m + 1 (bit 1); a parent has a higher index than its
// children and node 626 is the root. All weights are 16-bit unsigned.
#include "mopak2/lzh/huffman_model.h"

#include <bit>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mopak2/lzh/bit_io.h"
#include "mopak2/lzh/codec_state.h"

namespace lzh {
namespace {

constexpr std::uint16_t kSentinelWeight = 0xFFFF;

// Points the parent links of what child value c names (a leaf, or a pair of nodes) at node.
void SetParentOf(std::uint16_t c, std::uint16_t node) {
    codec.parent[c] = static_cast<std::uint16_t>(2 * node);
    if (c < NODE_COUNT) codec.parent[c + 1] = static_cast<std::uint16_t>(2 * node);
}

// SetParentOf without a branch on whether c names a leaf: the second store of a leaf goes to a
// place no node reads.
inline void SetParentsOf(unsigned c, std::uint16_t node) {
    codec.parent[c] = static_cast<std::uint16_t>(2 * node);
    codec.parent[c < NODE_COUNT ? c + 1 : PARENT_SPARE] = static_cast<std::uint16_t>(2 * node);
}

// The entries of the code table that begin with the code of node x, at depth (1 to TABLE_BITS):
// each path from x's own place in it down, the node it reaches and the places of its nodes.
void FillTable(unsigned x, unsigned depth, unsigned code) {
    unsigned first = code << (TABLE_BITS - depth);
    unsigned last = first + (1u << (TABLE_BITS - depth));
    codec.tablePlace[x] = static_cast<std::uint16_t>(depth << 8 | code);
    for (unsigned b = first; b < last; ++b) {
        std::uint16_t* const path = codec.codePath[b];
        unsigned n = x;
        unsigned d = depth;
        path[d - 1] = static_cast<std::uint16_t>(n);
        for (; d < TABLE_BITS && codec.child[n] < NODE_COUNT; ++d) {
            n = codec.child[n] + (b >> (TABLE_BITS - 1 - d) & 1u);
            path[d] = static_cast<std::uint16_t>(n);
            codec.tablePlace[n] =
                static_cast<std::uint16_t>((d + 1) << 8 | b >> (TABLE_BITS - 1 - d));
        }
        codec.codeTable[b] = static_cast<std::uint16_t>(n | d << 10);
        for (unsigned i = d; i < TABLE_BITS; ++i)
            path[i] = static_cast<std::uint16_t>(SPARE_NODE + i);
    }
}

// Clears the places of the nodes that the table still shows below the node at depth (1 to
// TABLE_BITS) with the given code bits.
void ClearPlacesBelow(unsigned depth, unsigned code) {
    unsigned first = code << (TABLE_BITS - depth);
    unsigned last = first + (1u << (TABLE_BITS - depth));
    for (unsigned b = first; b < last; ++b)
        for (unsigned i = depth; i < TABLE_BITS; ++i)
            codec.tablePlace[codec.codePath[b][i]] = 0;
}

// The code table after an exchange of nodes k and l at the same depth of it (1 to TABLE_BITS),
// with the code bits codeK and codeL: the subtree below each node is now below the other, so the
// entries below the two change places, each node's own place aside (an entry that reaches k
// itself now reaches l's old subtree, and the reverse), and the nodes below take the places of
// their new codes.
void SwapEntriesBelow(unsigned k, unsigned l, unsigned depth, unsigned codeK, unsigned codeL) {
    const unsigned count = 1u << (TABLE_BITS - depth);
    const unsigned firstK = codeK << (TABLE_BITS - depth);
    const unsigned firstL = codeL << (TABLE_BITS - depth);
    for (unsigned t = 0; t < count; ++t) {
        const unsigned bK = firstK + t;
        const unsigned bL = firstL + t;
        std::uint16_t* const pathK = codec.codePath[bK];
        std::uint16_t* const pathL = codec.codePath[bL];
        for (unsigned i = depth; i < TABLE_BITS; ++i)
            std::swap(pathK[i], pathL[i]);
        const unsigned entryK = codec.codeTable[bK];
        const unsigned entryL = codec.codeTable[bL];
        const unsigned reachK = entryL >> 10; // the depth that bK's entry now reaches
        const unsigned reachL = entryK >> 10;
        codec.codeTable[bK] =
            static_cast<std::uint16_t>(reachK == depth ? (k | depth << 10) : entryL);
        codec.codeTable[bL] =
            static_cast<std::uint16_t>(reachL == depth ? (l | depth << 10) : entryK);
        for (unsigned i = depth; i < reachK; ++i)
            codec.tablePlace[pathK[i]] =
                static_cast<std::uint16_t>((i + 1) << 8 | bK >> (TABLE_BITS - 1 - i));
        for (unsigned i = depth; i < reachL; ++i)
            codec.tablePlace[pathL[i]] =
                static_cast<std::uint16_t>((i + 1) << 8 | bL >> (TABLE_BITS - 1 - i));
    }
}

void BuildTable() {
    std::memset(codec.tablePlace, 0, sizeof codec.tablePlace);
    unsigned c = codec.child[ROOT_NODE];
    FillTable(c, 1, 0);
    FillTable(c + 1, 1, 1);
}

} // namespace

void ResetModel() {
    if (codec.CodecStatus != LZH_OK) return;
    for (int s = 0; s < SYMBOL_COUNT; ++s) {
        codec.weight[s] = 1;
        codec.child[s] = static_cast<std::uint16_t>(s + NODE_COUNT);
        codec.parent[s + NODE_COUNT] = static_cast<std::uint16_t>(2 * s);
    }
    int i = 0;
    for (int j = SYMBOL_COUNT; j < NODE_COUNT; ++j) {
        codec.weight[j] = static_cast<std::uint16_t>(codec.weight[i] + codec.weight[i + 1]);
        codec.child[j] = static_cast<std::uint16_t>(i);
        codec.parent[i] = codec.parent[i + 1] = static_cast<std::uint16_t>(2 * j);
        i += 2;
    }
    for (int n = NODE_COUNT; n < NODE_COUNT + WEIGHT_PADDING; ++n)
        codec.weight[n] = kSentinelWeight;
    codec.parent[ROOT_NODE] = 0;
    codec.codeTableKept = false;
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
    if (codec.codeTableKept) BuildTable();
}

void KeepCodeTable() {
    if (codec.CodecStatus != LZH_OK) return;
    BuildTable();
    codec.codeTableKept = true;
}

namespace {

// The last node of the run of weight w - 1 that node k + 1 begins: the nodes behind k + 1 weigh
// w - 1 or more, so the run ends before the first of them that weighs anything else. The
// sentinel ends the search at the root at the latest; the sentinels behind it let the search
// compare 8 weights at a time. A run that goes on beyond the first 8 is looked up in runEnd,
// which each exchange keeps for the run it shortens; the entry is trusted only when the node it
// names weighs w - 1 and the node after it does not (with the weights in order, that node is
// then the run's last), else the search goes on and the entry is set.
unsigned EndOfRun(unsigned k, unsigned w) {
    const std::uint16_t* const weight = codec.weight;
    unsigned m = k + 2;
#if defined(__SSE2__)
    const __m128i run = _mm_set1_epi16(static_cast<short>(w - 1));
    // Two mask bits per weight; the lowest clear one marks the first other weight.
    auto other = static_cast<unsigned>(~_mm_movemask_epi8(
        _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weight + m)), run)));
    if ((other & 0xFFFF) != 0) [[likely]]
        return m + static_cast<unsigned>(std::countr_zero(other)) / 2 - 1;
    unsigned kept = codec.runEnd[w - 1];
    if (kept > m + 7 && weight[kept] == w - 1 && weight[kept + 1] != w - 1) return kept;
    for (;;) {
        m += 8;
        __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weight + m));
        other = static_cast<unsigned>(~_mm_movemask_epi8(_mm_cmpeq_epi16(eight, run)));
        if ((other & 0xFFFF) != 0) {
            unsigned l = m + static_cast<unsigned>(std::countr_zero(other)) / 2 - 1;
            codec.runEnd[w - 1] = static_cast<std::uint16_t>(l);
            return l;
        }
    }
#else
    while (weight[m] < w)
        ++m;
    return m - 1;
#endif
}

// The code table after an exchange of nodes k and l, at least one of them internal: it changes
// below each of the two nodes alone, since neither lies below the other (a node weighs more than
// any node below it). Kept out of line so that the exchange itself stays small.
[[gnu::noinline]] void UpdateTableAfterExchange(unsigned k, unsigned l) {
    unsigned placeK = codec.tablePlace[k];
    unsigned placeL = codec.tablePlace[l];
    if ((placeK ^ placeL) >> 8 == 0 && placeK != 0) {
        SwapEntriesBelow(k, l, placeK >> 8, placeK & 0xFF, placeL & 0xFF);
        return;
    }
    if ((placeK | placeL) != 0) {
        // The nodes that left the top of the tree lose their places before the nodes that came
        // in take theirs.
        if (placeK != 0) ClearPlacesBelow(placeK >> 8, placeK & 0xFF);
        if (placeL != 0) ClearPlacesBelow(placeL >> 8, placeL & 0xFF);
        if (placeK != 0) FillTable(k, placeK >> 8, placeK & 0xFF);
        if (placeL != 0) FillTable(l, placeL >> 8, placeL & 0xFF);
    }
}

// Node k has just grown to weight w, above the node after it: exchanges it with the last node
// of the run of weight w - 1 behind it, l, and gives l. The whole subtrees move; the sibling
// pairs stay where they are.
inline unsigned Exchange(unsigned k, unsigned w) {
    std::uint16_t* const weight = codec.weight;
    unsigned l = EndOfRun(k, w);
    weight[k] = weight[l];
    weight[l] = static_cast<std::uint16_t>(w);
    // The run of weight w - 1 now ends before l (node k weighs w - 1 now).
    codec.runEnd[w - 1] = static_cast<std::uint16_t>(l - 1);
    std::uint16_t a = codec.child[k];
    std::uint16_t b = codec.child[l];
    SetParentsOf(a, static_cast<std::uint16_t>(l));
    SetParentsOf(b, static_cast<std::uint16_t>(k));
    codec.child[l] = a;
    codec.child[k] = b;
    // The code table holds nodes, not symbols: an exchange of two leaves leaves it as it is, and
    // so does one of two nodes that both lie below it (neither has a place in it).
    if (codec.codeTableKept && (a < NODE_COUNT || b < NODE_COUNT) &&
        (codec.tablePlace[k] | codec.tablePlace[l]) != 0) [[unlikely]]
        UpdateTableAfterExchange(k, l);
    return l;
}

// Adds 1 to node k and to every node above it, up to the root, keeping the order of the weights;
// gives whether any node moved.
bool CountUpFrom(unsigned k) {
    std::uint16_t* const weight = InRegister(codec.weight);
    const std::uint16_t* const parent = InRegister(codec.parent);
    bool moved = false;
    // The climb goes by the nodes' byte offsets, which the parent links hold.
    unsigned o = 2 * k;
    do {
        // With the weights in order, the count moves a node exactly when it weighs as much as
        // the node after it; the exchange sets the node's weight itself.
        unsigned w = EntryAt(weight, o);
        if (w == EntryAt(weight, o + 2)) [[unlikely]] {
            o = 2 * Exchange(o >> 1, w + 1);
            moved = true;
        } else {
            EntryAt(weight, o) = static_cast<std::uint16_t>(w + 1);
        }
        o = EntryAt(parent, o);
    } while (o != 0);
    return moved;
}

} // namespace

bool CountUpFromLeaf(unsigned k, int depth) {
    std::uint16_t* const weight = InRegister(codec.weight);
    const std::uint16_t* const parent = InRegister(codec.parent);
    // While no node moves, the climb meets the root after depth + 1 nodes: the loop's end then
    // comes from the count, known at once, instead of the root's parent link, which arrives last.
    // From the first node that moves, the climb goes on from its new parent as CountUpFrom.
    unsigned o = 2 * k;
    int left = depth + 1;
    do {
        unsigned w = EntryAt(weight, o);
        if (w == EntryAt(weight, o + 2)) [[unlikely]] {
            CountUpFrom(ParentOf(Exchange(o >> 1, w + 1)));
            return true;
        }
        EntryAt(weight, o) = static_cast<std::uint16_t>(w + 1);
        o = EntryAt(parent, o);
    } while (--left != 0);
    return false;
}

void CountOnFromGrowth(unsigned k, unsigned w) {
    CountUpFrom(ParentOf(Exchange(k, w)));
}

bool CountSymbol(int symbol) {
    if (codec.CodecStatus != LZH_OK) return false;
    if (codec.weight[ROOT_NODE] == WEIGHT_LIMIT) RebuildModel();
    return CountUpFrom(ParentOf(symbol + NODE_COUNT));
}

namespace {

// The count of a symbol whose leaf the encoder has just reached: path holds the nodes from the
// leaf's node up to the root's child, depth of them.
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
            unsigned up = ParentOf(Exchange(k, w));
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

void CountTablePathFromTie(const std::uint16_t* path, int depth, std::uint32_t ties) {
    std::uint16_t* const weight = codec.weight;
    // The table walk's additions are what the count does first at each node; a node that
    // weighed as much as the node after it then moves. As long as the count goes on along the
    // path, the nodes above keep the walk's additions; where it leaves the path, they are taken
    // back and the count goes on by the parent links.
    do {
        int i = depth - 1 - std::countr_zero(ties);
        unsigned k = path[i];
        unsigned up = ParentOf(Exchange(k, weight[k]));
        unsigned next = i > 0 ? path[i - 1] : ROOT_NODE;
        if (up != next) {
            for (int j = 0; j < i; ++j)
                --weight[path[j]];
            CountUpFrom(up);
            return;
        }
        ties &= ties - 1;
    } while (ties != 0);
    ++weight[ROOT_NODE];
}

namespace {

// EncodeSymbol for any code: the branch bits from the leaf up to the root, the last one found
// the first to write. A code longer than a piece of 56 bits (possible after long, very uneven
// runs) is collected in pieces from the leaf up and written from the root down. The nodes passed
// on the way up are kept for the count, which rebuilds the tree first when it is due.
[[gnu::noinline]] void EncodeAnySymbol(int symbol) {
    constexpr int kPiece = 56;
    std::uint64_t pieces[NODE_COUNT / kPiece + 1];
    std::uint16_t path[MAX_PATH];
    int full = 0;
    int depth = 0;
    int length = 0;
    std::uint64_t code = 0;
    unsigned k = ParentOf(symbol + NODE_COUNT);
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
        k = ParentOf(k);
    } while (k != ROOT_NODE);
    PutBits(depth, code);
    while (full > 0)
        PutBits(kPiece, pieces[--full]);
    if (codec.CodecStatus == LZH_OK) CountAlongPath(symbol, path, length);
}

} // namespace

void EncodeSymbol(int symbol) {
    if (codec.CodecStatus != LZH_OK) return;
    // The walk up to the root builds the code in one word, each branch bit entering at the top
    // and moving down one place per node, and keeps the nodes for the count. Up to the first node
    // that weighs as much as the node after it (the lowest that its count moves), it counts as
    // it goes: below that node the count is one addition each, which moves nothing. Codes of up
    // to 32 branches without a rebuild due take this way; the others are walked again by the
    // general way, the additions taken back.
    constexpr int kFastDepth = 32;
    std::uint16_t* const weight = codec.weight;
    const std::uint16_t* const parent = InRegister(codec.parent);
    if (weight[ROOT_NODE] != WEIGHT_LIMIT) [[likely]] {
        std::uint16_t path[kFastDepth];
        std::uint16_t* const end = path + kFastDepth;
        std::uint16_t* top = path;
        std::uint32_t code = 0;
        // The walk goes by the nodes' byte offsets, which the parent links hold.
        unsigned o = codec.parent[symbol + NODE_COUNT];
        std::uint16_t* tie = nullptr;
        do {
            unsigned k = o >> 1;
            *top++ = static_cast<std::uint16_t>(k);
            code = code >> 1 | k << 31;
            unsigned w = weight[k];
            if (w == weight[k + 1]) [[unlikely]] {
                tie = top - 1;
                o = EntryAt(parent, o);
                break;
            }
            weight[k] = static_cast<std::uint16_t>(w + 1);
            o = EntryAt(parent, o);
        } while (o != 2 * ROOT_NODE && top != end);
        // Above the tie, the code and the nodes alone.
        while (o != 2 * ROOT_NODE && top != end) {
            unsigned k = o >> 1;
            *top++ = static_cast<std::uint16_t>(k);
            code = code >> 1 | k << 31;
            o = EntryAt(parent, o);
        }
        auto depth = static_cast<int>(top - path);
        if (o == 2 * ROOT_NODE) [[likely]] {
            PutBits(depth, code >> (kFastDepth - depth));
            if (codec.CodecStatus != LZH_OK) [[unlikely]] {
                // A failed write leaves the tree uncounted.
                for (std::uint16_t* p = path; p != (tie ? tie : top); ++p)
                    --weight[*p];
                return;
            }
            if (tie == nullptr) [[likely]] {
                ++weight[ROOT_NODE];
                return;
            }
            unsigned t = *tie;
            unsigned w = weight[t] + 1u;
            weight[t] = static_cast<std::uint16_t>(w);
            unsigned up = ParentOf(Exchange(t, w));
            // The count goes on along the path while the exchanged node's parent is the next
            // node on it, else by the parent links (from the root's child, up is the root).
            ++tie;
            if (tie != top && up == *tie) {
                CountAlongPath(symbol, tie, static_cast<int>(top - tie));
            } else {
                CountUpFrom(up);
            }
            return;
        }
        for (std::uint16_t* p = path; p != (tie ? tie : top); ++p)
            --weight[*p];
    }
    EncodeAnySymbol(symbol);
}

int DecodeSymbolSlowly(BitReader& in, unsigned& tied) {
    if (codec.CodecStatus != LZH_OK) return 0;
    unsigned c = codec.child[ROOT_NODE];
    while (c < NODE_COUNT)
        c = codec.child[c + in.Bit()];
    int symbol = static_cast<int>(c) - NODE_COUNT;
    tied += CountSymbol(symbol) ? 1u : 0u;
    return symbol;
}

int DecodeSymbol() {
    if (codec.CodecStatus != LZH_OK) return 0;
    BitReader in;
    unsigned tied = 0;
    int symbol = DecodeSymbol(in, tied);
    in.Save();
    return symbol;
}

} // namespace lzh

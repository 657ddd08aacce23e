// The steps of the match search on a record of trees, for the two files that make entries of
// them: match_trees.cpp, whose entries work on the codec's own record (and are part of the
// library), and parallel_trees.cpp, whose entries take a record (for the parallel packer, which
// the library's exports do not reach). Each file gets its own copy of these steps, inlined into
// its entries as they are.
//
// Strings compare byte by byte as unsigned values; a node's lower subtree holds the strings
// below it, its higher subtree those at or above it. Links to NO_NODE land in entry 4096 of the
// lower links and of treeParent, whose content nothing reads.
#pragma once

#include <algorithm>
#include <bit>
#include <cstring>

#include "mopak2/lzh/codec_state.h"
#include "mopak2/lzh/match_trees.h"

namespace lzh {
namespace {

// A tree gets an index when an insertion into it meets this many nodes (a descent that asks for
// its match counts them; of the others, one in 32 measures the new leaf's depth); every
// INDEX_SAMPLE-th insertion into an indexed tree then looks at its depth, and the index goes once
// INDEX_CREDIT more of these have found it under SHALLOW_DEPTH than have found it deeper.
constexpr unsigned INDEX_FROM = 64;
constexpr unsigned INDEX_SAMPLE = 16;
constexpr unsigned SHALLOW_DEPTH = 24;
constexpr std::uint8_t INDEX_CREDIT = 8;

// The highest level of the index a new node is on: 0 to INDEX_LEVELS, each next one with a
// chance of one in four, from a sequence of numbers that does not depend on the strings.
unsigned DrawLevel(MatchTrees& t) {
    t.indexSeed = t.indexSeed * 1664525u + 1013904223u;
    const unsigned bits = t.indexSeed >> 20 | 1u << (2 * INDEX_LEVELS);
    return static_cast<unsigned>(std::countr_zero(bits)) / 2;
}

// Node x of tree `tree` goes onto levels 1 to level of the index, each right behind before[j].
void LinkIntoIndex(MatchTrees& t, unsigned x, unsigned level, const unsigned* before) {
    t.indexLevel[x] = static_cast<std::uint8_t>(level);
    for (unsigned j = 0; j < level; ++j) {
        const unsigned a = before[j];
        const unsigned b = t.indexLink[j][a][HIGHER];
        t.indexLink[j][x][LOWER] = static_cast<std::uint16_t>(a);
        t.indexLink[j][x][HIGHER] = static_cast<std::uint16_t>(b);
        t.indexLink[j][a][HIGHER] = static_cast<std::uint16_t>(x);
        t.indexLink[j][b][LOWER] = static_cast<std::uint16_t>(x);
    }
}

// p leaves the index of its tree (before or after it leaves the tree itself).
[[gnu::noinline]] void UnlinkFromIndex(MatchTrees& t, unsigned p) {
    const unsigned tree = t.window[p];
    if (t.indexFirst[tree] == p) t.indexFirst[tree] = t.treeNeighbour[p][HIGHER];
    for (unsigned j = 0; j < t.indexLevel[p]; ++j) {
        const unsigned a = t.indexLink[j][p][LOWER];
        const unsigned b = t.indexLink[j][p][HIGHER];
        t.indexLink[j][a][HIGHER] = static_cast<std::uint16_t>(b);
        t.indexLink[j][b][LOWER] = static_cast<std::uint16_t>(a);
    }
}

// Every INDEX_SAMPLE-th insertion into an indexed tree: the depth of the new leaf r tells whether
// the descent would still be long; the index goes when it has been short often enough.
void SampleDepth(MatchTrees& t, unsigned r, unsigned tree) {
    if (++t.indexSamples[tree] < INDEX_SAMPLE) return;
    t.indexSamples[tree] = 0;
    unsigned depth = 0;
    for (unsigned a = t.treeParent[r]; a < NO_NODE && depth < SHALLOW_DEPTH; a = t.treeParent[a])
        ++depth;
    if (depth >= SHALLOW_DEPTH) {
        if (t.indexCredit[tree] < INDEX_CREDIT) ++t.indexCredit[tree];
    } else if (--t.indexCredit[tree] == 0) {
        t.treeMarks[tree] &= ~TREE_INDEXED;
    }
}

// Leaf r was just put into its indexed tree, with its neighbours linked: it goes onto the
// levels of the index that it draws, each behind the nearest node below it on that level, found
// by going down the strings' order from r's neighbour below.
[[gnu::noinline]] void AddToIndex(MatchTrees& t, unsigned r) {
    const unsigned tree = t.window[r];
    const unsigned anchor = ANCHOR_BASE + tree;
    const unsigned below = t.treeNeighbour[r][LOWER];
    if (below == NO_NODE) t.indexFirst[tree] = static_cast<std::uint16_t>(r);
    const unsigned level = DrawLevel(t);
    unsigned before[INDEX_LEVELS];
    unsigned c = below == NO_NODE ? anchor : below;
    for (unsigned j = 0; j < level; ++j) {
        // c is on level j; the nearest node at or below it on level j + 1.
        while (c != anchor && t.indexLevel[c] <= j) {
            c = j == 0 ? t.treeNeighbour[c][LOWER] : t.indexLink[j - 1][c][LOWER];
            if (c == NO_NODE) c = anchor;
        }
        before[j] = c;
    }
    LinkIntoIndex(t, r, level, before);
    SampleDepth(t, r, tree);
}

// r takes the place of p (of the same 60 bytes) in their indexed tree's index.
[[gnu::noinline]] void ReplaceInIndex(MatchTrees& t, unsigned r, unsigned p) {
    const unsigned tree = t.window[r];
    if (t.indexFirst[tree] == p) t.indexFirst[tree] = static_cast<std::uint16_t>(r);
    const unsigned level = t.indexLevel[p];
    t.indexLevel[r] = static_cast<std::uint8_t>(level);
    for (unsigned i = 0; i < level; ++i) {
        const unsigned a = t.indexLink[i][p][LOWER];
        const unsigned b = t.indexLink[i][p][HIGHER];
        t.indexLink[i][r][LOWER] = static_cast<std::uint16_t>(a);
        t.indexLink[i][r][HIGHER] = static_cast<std::uint16_t>(b);
        t.indexLink[i][a][HIGHER] = static_cast<std::uint16_t>(r);
        t.indexLink[i][b][LOWER] = static_cast<std::uint16_t>(r);
    }
}

// Leaf r was just put below p on side d (p is a node, not an anchor): r's neighbour on the
// other side is p, and on side d the node that was p's neighbour there.
void LinkNeighbours(MatchTrees& t, unsigned r, unsigned p, int d) {
    const unsigned beyond = t.treeNeighbour[p][d];
    t.treeNeighbour[r][d] = static_cast<std::uint16_t>(beyond);
    t.treeNeighbour[r][d ^ 1] = static_cast<std::uint16_t>(p);
    t.treeNeighbour[p][d] = static_cast<std::uint16_t>(r);
    t.treeNeighbour[beyond][d ^ 1] = static_cast<std::uint16_t>(r);
}

// The link of p's parent that points at p now points at q.
// The link is chosen by index, not by a branch, which could not be foreseen.
void ReplaceInParent(MatchTrees& t, std::uint16_t p, std::uint16_t q) {
    std::uint16_t up = t.treeParent[p];
    t.treeLink[up][static_cast<int>(t.treeLink[up][HIGHER] == p)] = q; // HIGHER is 1, LOWER 0
}

// r takes the place of p, which holds the same 60 bytes; p leaves the tree.
void TakeOverNode(MatchTrees& t, std::uint16_t r, std::uint16_t p) {
    t.treeParent[r] = t.treeParent[p];
    t.treeLink[r][LOWER] = t.treeLink[p][LOWER];
    t.treeLink[r][HIGHER] = t.treeLink[p][HIGHER];
    t.treeParent[t.treeLink[p][LOWER]] = r;
    t.treeParent[t.treeLink[p][HIGHER]] = r;
    ReplaceInParent(t, p, r);
    t.treeParent[p] = NO_NODE;
    const unsigned below = t.treeNeighbour[p][LOWER];
    const unsigned above = t.treeNeighbour[p][HIGHER];
    t.treeNeighbour[r][LOWER] = static_cast<std::uint16_t>(below);
    t.treeNeighbour[r][HIGHER] = static_cast<std::uint16_t>(above);
    t.treeNeighbour[below][HIGHER] = r;
    t.treeNeighbour[above][LOWER] = r;
    if (t.treeMarks[t.window[r]] & TREE_INDEXED) [[unlikely]]
        ReplaceInIndex(t, r, p);
}

// The 8 bytes at bytes, in memory order.
std::uint64_t Load8(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The word of 8 bytes as a number that orders as the bytes do, the first as the most significant.
std::uint64_t InStringOrder(std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::little) {
        return __builtin_bswap64(word);
    } else {
        return word;
    }
}

// ka > kb ? ifAbove : otherwise, without a branch (the way a descent goes cannot be foreseen),
// and on x86-64 as one conditional move right behind the comparison, the shortest chain from the
// loaded words to the next node.
[[gnu::always_inline]] inline unsigned Choose(bool above, std::uint64_t ka, std::uint64_t kb,
                                              unsigned ifAbove, unsigned otherwise) {
#if defined(__GNUC__) && defined(__x86_64__)
    (void)above;
    asm("cmpq %[kb], %[ka]\n\tcmova %[ifAbove], %[result]"
        : [result] "+r"(otherwise)
        : [ka] "r"(ka), [kb] "r"(kb), [ifAbove] "r"(ifAbove)
        : "cc");
    return otherwise;
#else
    (void)ka;
    (void)kb;
    return otherwise ^ ((otherwise ^ ifAbove) & (0u - static_cast<unsigned>(above)));
#endif
}

// How many bytes from the start two words of 8 bytes have in common, given that they differ.
int SameBytes(std::uint64_t a, std::uint64_t b) {
    std::uint64_t diff = a ^ b;
    return std::endian::native == std::endian::little ? std::countr_zero(diff) / 8
                                                      : std::countl_zero(diff) / 8;
}

// How far the strings at r and p agree, and on which side of p's string r's string lies.
struct Comparison {
    unsigned length; // bytes in common from the start; LOOKAHEAD or more when all 60 agree
    int direction;   // HIGHER when r's string is at or above p's
};

// The rest of a comparison from byte i on, where a and b hold the 8 bytes of r and p at i.
[[gnu::always_inline]] inline Comparison CompareFrom(const std::uint8_t* window, unsigned r,
                                                     unsigned p, unsigned i, std::uint64_t a,
                                                     std::uint64_t b) {
    while (a == b && i < LOOKAHEAD - 8) {
        i += 8;
        a = Load8(window + r + i);
        b = Load8(window + p + i);
    }
    i = a == b ? LOOKAHEAD : i + SameBytes(a, b);
    return {i, InStringOrder(a) > InStringOrder(b) ? HIGHER : LOWER};
}

// Byte 0 is equal within a tree. Compares 8 bytes at a time from byte 1: the first two words at
// once, choosing between them without a branch, then word by word; the last word reaches 4
// bytes beyond the 60, and a difference there does not count.
[[gnu::always_inline]] inline Comparison CompareStrings(const std::uint8_t* window, unsigned r,
                                                        unsigned p) {
    std::uint64_t a1 = Load8(window + r + 1);
    std::uint64_t b1 = Load8(window + p + 1);
    std::uint64_t a2 = Load8(window + r + 9);
    std::uint64_t b2 = Load8(window + p + 9);
    bool inFirst = a1 != b1;
    unsigned i = inFirst ? 1 : 9;
    std::uint64_t a = inFirst ? a1 : a2;
    std::uint64_t b = inFirst ? b1 : b2;
    return CompareFrom(window, r, p, i, a, b);
}

void SetMatch(MatchTrees& t, unsigned length, unsigned distance) {
    if (length < MIN_MATCH) {
        t.matchLength = 0;
        t.matchOffset = 0;
    } else {
        t.matchLength = static_cast<std::uint16_t>(length);
        t.matchOffset = static_cast<std::uint16_t>(distance - 1);
    }
}

// Compares from byte 17 on, for strings whose first 16 bytes after byte 0 agree; as
// CompareStrings.
[[gnu::noinline]] Comparison CompareBeyond16(const std::uint8_t* window, unsigned r, unsigned p) {
    return CompareFrom(window, r, p, 17, Load8(window + r + 17), Load8(window + p + 17));
}

// Bytes 1 to 4 of the string at p as a number that orders as the bytes do.
std::uint32_t Prefix(const std::uint8_t* window, unsigned p) {
    return static_cast<std::uint32_t>(InStringOrder(Load8(window + p + 1)) >> 32);
}

constexpr ChainEnd NO_CHAIN_END = {NO_NODE, {NO_NODE, NO_NODE}, {0xFFFFFFFF, 0}};

// Position a is older than position b, for positions in the window before position r.
bool Older(unsigned a, unsigned b, unsigned r) {
    return ((r - a) & WINDOW_MASK) > ((r - b) & WINDOW_MASK);
}

// A tree's chain ends hold their nodes in front, the most recent first, and nothing behind.
// Puts a newly placed leaf in front, in place of the last entry.
void RememberLeaf(ChainEnd* ends, const ChainEnd& leaf) {
    for (int s = CHAIN_ENDS - 1; s > 0; --s)
        ends[s] = ends[s - 1];
    ends[0] = leaf;
}

// Puts a leaf placed below the node of entry `used` in front; that entry follows it when `keep`,
// else it goes (the leaf stands for its chain from now on).
void RememberChild(ChainEnd* ends, int used, bool keep, const ChainEnd& leaf) {
    ChainEnd next[CHAIN_ENDS];
    int n = 0;
    next[n++] = leaf;
    if (keep) next[n++] = ends[used];
    for (int s = 0; s < CHAIN_ENDS && n < CHAIN_ENDS; ++s)
        if (s != used) next[n++] = ends[s];
    std::copy(next, next + n, ends);
}

// Drops entry s when bit s of `dropped` is set; the others keep their order.
void DropChainEnds(ChainEnd* ends, unsigned dropped) {
    int kept = 0;
    for (int s = 0; s < CHAIN_ENDS; ++s)
        if (ends[s].node != NO_NODE && (dropped >> s & 1) == 0) ends[kept++] = ends[s];
    for (; kept < CHAIN_ENDS; ++kept)
        ends[kept] = NO_CHAIN_END;
}

// Whether p is the node of the entry or one of its neighbours.
bool Names(const ChainEnd& end, unsigned p) {
    return end.node == p || end.bound[LOWER] == p || end.bound[HIGHER] == p;
}

// r took the place of p in the tree of ends: an entry of p now stands for r, which has p's
// place, neighbours and string and is the newest node of all. An entry whose path p may lie on
// (p is older than its node) now has a newer node on that path, and one whose neighbour was p
// would name a position that left the tree: both are dropped.
[[gnu::noinline]] void NoteTakeOver(ChainEnd* ends, unsigned r, unsigned p) {
    unsigned dropped = 0;
    for (int s = 0; s < CHAIN_ENDS && ends[s].node != NO_NODE; ++s) {
        if (ends[s].node == p)
            ends[s].node = static_cast<std::uint16_t>(r);
        else if (Names(ends[s], p) || Older(p, ends[s].node, r))
            dropped |= 1u << s;
    }
    if (dropped != 0) DropChainEnds(ends, dropped);
}

// p, the oldest node of all, left the tree of ends: an entry of p, or of a node whose neighbour p
// was, goes. When p had two subtrees, q moved up into its place (else q is NO_NODE): q now lies
// on the paths of the nodes below p's higher link, and of those below its lower one that were
// not below q, and an entry whose node is older than q goes too. (The other paths only lost p,
// and a node that moved up itself kept its neighbours, p aside.)
void NoteRemoval(ChainEnd* ends, unsigned p, unsigned q) {
    unsigned dropped = 0;
    for (int s = 0; s < CHAIN_ENDS && ends[s].node != NO_NODE; ++s) {
        if (Names(ends[s], p) ||
            (q != NO_NODE && ((q - p) & WINDOW_MASK) > ((ends[s].node - p) & WINDOW_MASK)))
            dropped |= 1u << s;
    }
    if (dropped != 0) DropChainEnds(ends, dropped);
}

// p left its tree, which has marks (q as above): its chain ends and its index learn of it.
[[gnu::noinline]] void NoteRemoval(MatchTrees& t, unsigned p, unsigned q) {
    const unsigned tree = t.window[p];
    ChainEnd* const ends = t.chainEnds[tree];
    if (ends[0].node != NO_NODE) NoteRemoval(ends, p, q);
    if (t.treeMarks[tree] & TREE_INDEXED) UnlinkFromIndex(t, p);
}

// The result of the way past the descent.
struct Shortcut {
    bool placed;
    unsigned length;
    unsigned distance;
};

// Puts r below the node of chain end `used` of its tree when r lies between that node and the
// node's neighbour on r's side, and the node has no child there: the descent would then meet
// exactly the node's path and the node, and put r below it. Of the nodes on the path, those on
// the node's side of r agree with r at most as far as the node does, and those on the other side
// at most as far as the neighbour does (strings between two others share their common
// beginning); the node is newer than all of them, so when it agrees at least as far as the
// neighbour (or neither reaches a match), it is the match the descent would find. A string equal
// to the node over all 60 bytes takes its place, as the descent would have it. Anything else
// leaves the tree untouched, for the descent.
// `match`: whether r's match is asked for.
[[gnu::noinline]] Shortcut PlaceBelowEnd(MatchTrees& t, unsigned r, ChainEnd* ends, int used,
                                         bool match) {
    const std::uint8_t* const window = t.window;
    const ChainEnd end = ends[used];
    const unsigned e = end.node;
    const Comparison k = CompareStrings(window, r, e);
    const unsigned distance = (r - e) & WINDOW_MASK;
    if (k.length >= LOOKAHEAD) {
        TakeOverNode(t, static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(e));
        NoteTakeOver(ends, r, e);
        return {true, LOOKAHEAD, distance};
    }
    const int d = k.direction;
    const unsigned beyond = end.bound[d];
    // r must lie strictly between the node and its neighbour, below a free link of the node.
    bool fits = t.treeLink[e][d] == NO_NODE;
    if (fits && beyond != NO_NODE) {
        const Comparison b = CompareStrings(window, r, beyond);
        fits = b.direction != d && b.length < LOOKAHEAD &&
               (!match || b.length <= k.length || b.length < MIN_MATCH);
    }
    if (!fits) {
        // The entry failed where it was tried; it is no chain end, or its chain has moved on.
        DropChainEnds(ends, 1u << used);
        return {false, 0, 0};
    }
    // A chain that turns (r goes to the other side of e than e went from its parent) may come
    // back to e's other side next; one that runs straight leaves it behind.
    const unsigned up = t.treeParent[e];
    const int sideOfE = t.treeLink[up][HIGHER] == e ? HIGHER : LOWER;
    const bool keep = d != sideOfE && t.treeLink[e][d ^ 1] == NO_NODE;
    t.treeLink[e][d] = static_cast<std::uint16_t>(r);
    t.treeParent[r] = static_cast<std::uint16_t>(e);
    LinkNeighbours(t, r, e, d);
    if (t.treeMarks[window[r]] & TREE_INDEXED) [[unlikely]]
        AddToIndex(t, r);
    ChainEnd leaf;
    leaf.node = static_cast<std::uint16_t>(r);
    leaf.bound[d] = static_cast<std::uint16_t>(beyond);
    leaf.boundPrefix[d] = end.boundPrefix[d];
    leaf.bound[d ^ 1] = static_cast<std::uint16_t>(e);
    leaf.boundPrefix[d ^ 1] = Prefix(window, e);
    RememberChild(ends, used, keep, leaf);
    t.treeMarks[window[r]] |= TREE_ENDS;
    return {true, k.length, distance};
}

// A descent that asks for its match and meets this many nodes or more marks its tree as deep: the
// insertions into it then try the way from the last string of the same first two bytes first.
constexpr unsigned DEEP_DESCENT = 24;

// A leaf put below a node this near to it (in positions) may continue a chain; one in eight of
// them, picked by a hash of the position, is looked at...
constexpr unsigned NEAR_PARENT = 64;
// ... and does when it ends a run of at least this many links to the same side.
constexpr unsigned LONG_RUN = 32;

// Leaf r was just put below p (a recent position, or the anchor of an empty tree), on side d.
// Its neighbour on the other side is p; the one on side d is the nearest node above the run of d
// links that ends at p (none when the run starts at the root). When that run is long, r is
// remembered as a chain end: the walk up the run is then paid once for a chain that would
// otherwise walk it on every insertion.
[[gnu::noinline]] void RememberRun(MatchTrees& t, unsigned r, unsigned p, int d) {
    if (p >= NO_NODE || (r * 0x9E3779B1u) >> 29 != 0) return;
    const std::uint8_t* const window = t.window;
    ChainEnd* const ends = t.chainEnds[window[r]];
    unsigned child = p;
    unsigned up = t.treeParent[p];
    unsigned run = 1;
    while (up < NO_NODE && t.treeLink[up][d] == child) {
        child = up;
        up = t.treeParent[up];
        ++run;
    }
    if (run < LONG_RUN) return;
    const unsigned beyond = up < NO_NODE ? up : NO_NODE;
    ChainEnd leaf;
    leaf.node = static_cast<std::uint16_t>(r);
    leaf.bound[d] = static_cast<std::uint16_t>(beyond);
    leaf.boundPrefix[d] = beyond != NO_NODE ? Prefix(window, beyond) : d == HIGHER ? 0xFFFFFFFF : 0;
    leaf.bound[d ^ 1] = static_cast<std::uint16_t>(p);
    leaf.boundPrefix[d ^ 1] = Prefix(window, p);
    RememberLeaf(ends, leaf);
    t.treeMarks[window[r]] |= TREE_ENDS;
}

// Tries the first chain end whose neighbours' bytes 1 to 4 admit r, as PlaceBelowEnd.
[[gnu::noinline]] Shortcut PlaceBelowEnds(MatchTrees& t, unsigned r, ChainEnd* ends, bool match) {
    const std::uint32_t prefix = Prefix(t.window, r);
    for (int s = 0; s < CHAIN_ENDS; ++s) {
        if (ends[s].boundPrefix[LOWER] <= prefix && prefix <= ends[s].boundPrefix[HIGHER])
            return PlaceBelowEnd(t, r, ends, s, match);
    }
    return {false, 0, 0};
}

// The best match for r among the nodes from `parent`, below which r has just gone on side
// `side`, up to its tree's root, as Descent's best_. Every node of that path is a node the
// descent would have met. lowerLength and higherLength are how far r agrees with its neighbours
// below and above it (0 for a missing one); both neighbours lie on the path, and L, the longest
// match, is the longer of the two; when it is under 3 there is no match. Else the match is the
// nearest node of the path that agrees with r for L bytes. The strings that agree with r for L
// bytes lie together in the strings' order, around r, so there are none on the side of a
// neighbour that agrees for fewer; and going up the path, the nodes on either side of r lie ever
// farther from it. The way up thus stops once it has passed, on each side, a node (or a
// neighbour) that agrees with r for fewer than L bytes.
[[gnu::noinline]] unsigned BestOnPath(MatchTrees& t, unsigned r, unsigned parent, int side,
                                      unsigned lowerLength, unsigned higherLength) {
    const unsigned longest = std::max(lowerLength, higherLength);
    if (longest < MIN_MATCH) return 0;
    const std::uint8_t* const window = t.window;
    unsigned best = 0;
    unsigned a = parent;
    int from = side; // r's side of a: HIGHER when a's string lies below r's
    // The side that has fallen short, named as `from` names a node's (HIGHER: below r); -1 while
    // neither has. Until one has, every node is compared, and the first that agrees for fewer
    // than L bytes closes its side.
    int closed = lowerLength < longest ? HIGHER : higherLength < longest ? LOWER : -1;
    while (closed < 0 && a < NO_NODE) {
        const unsigned length = CompareStrings(window, r, a).length;
        best = std::max(best, length << 12 | ((a - r) & WINDOW_MASK));
        if (length < longest) closed = from;
        const unsigned up = t.treeParent[a];
        from = t.treeLink[up][HIGHER] == a ? HIGHER : LOWER;
        a = up;
    }
    // Then the nodes on the closed side agree for fewer than L bytes and are passed without a
    // comparison; the way up ends at the first node on the other side that falls short too.
    while (a < NO_NODE) {
        if (from != closed) {
            const unsigned length = CompareStrings(window, r, a).length;
            best = std::max(best, length << 12 | ((a - r) & WINDOW_MASK));
            if (length < longest) break;
        }
        const unsigned up = t.treeParent[a];
        from = t.treeLink[up][HIGHER] == a ? HIGHER : LOWER;
        a = up;
    }
    return best;
}

// Makes the index of tree `tree` from its list of neighbours.
[[gnu::noinline]] void BuildIndex(MatchTrees& t, unsigned tree) {
    const unsigned anchor = ANCHOR_BASE + tree;
    unsigned x = t.treeLink[anchor][HIGHER];
    if (x == NO_NODE) return;
    while (t.treeLink[x][LOWER] != NO_NODE)
        x = t.treeLink[x][LOWER];
    t.indexFirst[tree] = static_cast<std::uint16_t>(x);
    unsigned last[INDEX_LEVELS];
    std::fill(last, last + INDEX_LEVELS, anchor);
    for (unsigned j = 0; j < INDEX_LEVELS; ++j)
        t.indexLink[j][anchor][HIGHER] = NO_NODE;
    for (; x != NO_NODE; x = t.treeNeighbour[x][HIGHER]) {
        const unsigned level = DrawLevel(t);
        LinkIntoIndex(t, x, level, last);
        std::fill(last, last + level, x);
    }
    t.treeMarks[tree] |= TREE_INDEXED;
    t.indexCredit[tree] = INDEX_CREDIT;
    t.indexSamples[tree] = 0;
    t.indexReach[tree] = 0;
}

// Builds the index of the tree of leaf r, just placed, when r lies INDEX_FROM nodes deep or more.
[[gnu::noinline]] void IndexIfDeep(MatchTrees& t, unsigned r) {
    unsigned depth = 0;
    for (unsigned a = t.treeParent[r]; a < NO_NODE; a = t.treeParent[a])
        if (++depth >= INDEX_FROM) {
            BuildIndex(t, t.window[r]);
            return;
        }
}

// Puts r into its indexed tree where the descent would: below its neighbour below (on the
// higher side) when that link is free, else below its neighbour above (on the lower side,
// which is then free), or as the root of an empty tree; the index finds the two neighbours in
// a few comparisons. A node with the same 60 bytes, which the descent would meet, gives its
// place to r. `match`: whether r's match is asked for; it is found on the way up from r's place
// (BestOnPath).
[[gnu::noinline]] Shortcut InsertByIndex(MatchTrees& t, unsigned r, bool match) {
    const std::uint8_t* const window = t.window;
    const unsigned tree = window[r];
    const unsigned anchor = ANCHOR_BASE + tree;
    unsigned before[INDEX_LEVELS];
    unsigned below = anchor; // the last node passed, whose string lies below r's
    unsigned belowLength = 0;
    unsigned above = NO_NODE; // the last node met whose string lies above r's
    unsigned aboveLength = 0;
    for (int j = INDEX_LEVELS - 1; j >= -1; --j) {
        for (;;) {
            const unsigned y = j >= 0            ? t.indexLink[j][below][HIGHER]
                               : below == anchor ? t.indexFirst[tree]
                                                 : t.treeNeighbour[below][HIGHER];
            if (y == NO_NODE) break;
            if (y == above) break; // compared on a level above
            // y lies between the two, so r agrees with it at least as far as with both.
            const unsigned from = std::max(1u, std::min(belowLength, aboveLength));
            const Comparison k =
                CompareFrom(window, r, y, from, Load8(window + r + from), Load8(window + y + from));
            if (k.length >= LOOKAHEAD) {
                TakeOverNode(t, static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(y));
                if (ChainEnd* ends = t.chainEnds[tree]; ends[0].node != NO_NODE)
                    NoteTakeOver(ends, r, y);
                return {true, LOOKAHEAD, (r - y) & WINDOW_MASK};
            }
            if (k.direction == LOWER) {
                above = y;
                aboveLength = k.length;
                break;
            }
            below = y;
            belowLength = k.length;
        }
        if (j >= 0) before[j] = below;
    }
    unsigned parent = anchor;
    int side = HIGHER;
    if (below != anchor && t.treeLink[below][HIGHER] == NO_NODE) {
        parent = below;
    } else if (above != NO_NODE) {
        parent = above;
        side = LOWER;
    }
    t.treeLink[parent][side] = static_cast<std::uint16_t>(r);
    t.treeParent[r] = static_cast<std::uint16_t>(parent);
    if (parent != anchor) {
        LinkNeighbours(t, r, parent, side);
    } else {
        t.treeNeighbour[r][LOWER] = t.treeNeighbour[r][HIGHER] = NO_NODE;
    }
    if (below == anchor) t.indexFirst[tree] = static_cast<std::uint16_t>(r);
    LinkIntoIndex(t, r, DrawLevel(t), before);
    SampleDepth(t, r, tree);
    if (!match) return {true, 0, 0};
    const unsigned best = BestOnPath(t, r, parent, side, belowLength, aboveLength);
    return {true, best >> 12, WINDOW_SIZE - (best & WINDOW_MASK)};
}

// The insertion of one position: the descent from its tree's root to the free link where it
// goes, one node per step, so that two descents in different trees can take turns. With
// kMatch false the descent only finds r's place: most positions are inside a match, and their
// own matches are never asked for.
//
// Every position but the spaces before the data goes in after all positions in the trees, so
// that a tree's newest node is the nearest to the position that goes in, and the node a leaf
// is placed below is older than it.
template <bool kMatch> class Descent {
  public:
    // Empties r's links; when r can go below one of its tree's chain ends, r is in its place.
    [[gnu::always_inline]] Descent(MatchTrees& t, unsigned r) : t_(t), r_(r) {
        const unsigned tree = t_.window[r];
        t_.treeLink[r][LOWER] = t_.treeLink[r][HIGHER] = NO_NODE;
        p_ = ANCHOR_BASE + tree;
        next_ = t_.treeLink[p_][HIGHER];
        const unsigned marks = t_.treeMarks[tree];
        if (marks == 0) [[likely]]
            return;
        if (marks & TREE_INDEXED) {
            // The shortcuts are tried as for any tree, and then the index instead of the descent.
            indexed_ = true;
            next_ = NO_NODE;
        }
        // Inputs whose strings arrive in increasing or decreasing order, one chain or a few
        // taking turns, make each tree a few long chains that every descent walks to the end;
        // the new string then lies just beyond a recent leaf, and goes there in a comparison or
        // two. Bytes 1 to 4 against the neighbours' leave out most others at once.
        if ((marks & TREE_ENDS) == 0) return;
        ChainEnd* const ends = t_.chainEnds[tree];
        if (ends[0].node == NO_NODE) {
            t_.treeMarks[tree] = static_cast<std::uint8_t>(marks & ~TREE_ENDS);
            return;
        }
        Shortcut found = PlaceBelowEnds(t, r, ends, kMatch);
        if (found.placed) {
            length_ = found.length;
            distance_ = found.distance;
            next_ = NO_NODE;
            done_ = true;
        }
    }

    // One node down; false once r is in its place (which the last step then puts it in).
    [[gnu::always_inline]] bool Step() {
        if (next_ == NO_NODE) {
            if (!done_) {
                if (indexed_) [[unlikely]] {
                    const Shortcut found = InsertByIndex(t_, r_, kMatch);
                    length_ = found.length;
                    distance_ = found.distance;
                    done_ = true;
                    return false;
                }
                if constexpr (kMatch) {
                    std::uint8_t& marks = t_.treeMarks[t_.window[r_]];
                    marks = static_cast<std::uint8_t>((marks & ~TREE_DEEP) |
                                                      (steps_ >= DEEP_DESCENT ? TREE_DEEP : 0));
                }
                Place();
                if constexpr (kMatch) {
                    if (steps_ >= INDEX_FROM) [[unlikely]]
                        BuildIndex(t_, t_.window[r_]);
                } else if ((r_ * 0x9E3779B1u) >> 27 == 0) [[unlikely]] {
                    // Descents without a match are not counted, for speed; one in 32 of them
                    // measures its length as the new leaf's depth.
                    IndexIfDeep(t_, r_);
                }
            }
            return false;
        }
        p_ = next_;
        if constexpr (kMatch) ++steps_;
        // Byte 0 is equal within a tree. The first two words from byte 1 at once; when they
        // differ, the first that differs gives the direction (and the length, when it counts).
        const std::uint8_t* const window = t_.window;
        std::uint64_t a1 = Load8(window + r_ + 1);
        std::uint64_t b1 = Load8(window + p_ + 1);
        std::uint64_t a2 = Load8(window + r_ + 9);
        std::uint64_t b2 = Load8(window + p_ + 9);
        bool inFirst = a1 != b1;
        std::uint64_t a = inFirst ? a1 : a2;
        std::uint64_t b = inFirst ? b1 : b2;
        // Both links of p are loaded with its bytes, so that the step down is a choice between
        // two values loaded already rather than one more load after the comparison.
        const unsigned lower = t_.treeLink[p_][LOWER];
        const unsigned higher = t_.treeLink[p_][HIGHER];
        unsigned length = 0;
        if (a != b) [[likely]] {
            const std::uint64_t ka = InStringOrder(a);
            const std::uint64_t kb = InStringOrder(b);
            direction_ = ka > kb ? HIGHER : LOWER;
            next_ = Choose(ka > kb, ka, kb, higher, lower);
            if constexpr (kMatch) length = (inFirst ? 1 : 9) + SameBytes(a, b);
        } else {
            Comparison k = CompareBeyond16(window, r_, p_);
            if (k.length >= LOOKAHEAD) {
                // No match is longer: p's place goes to r.
                TakeOver(p_);
                return false;
            }
            length = k.length;
            direction_ = k.direction;
            next_ = t_.treeLink[p_][direction_];
        }
        if constexpr (kMatch) best_ = std::max(best_, length << 12 | ((p_ - r_) & WINDOW_MASK));
        return true;
    }

    // Goes on from node s of r's tree, whose subtree's range of strings holds r's string, in
    // direction from it: the descent from the root would have come the same way to s.
    [[gnu::always_inline]] void StartBelow(unsigned s, int direction) {
        p_ = s;
        direction_ = direction;
        next_ = t_.treeLink[s][direction];
    }
    [[gnu::always_inline]] bool Done() const { return done_; }
    // Whether r's tree has an index, which takes the place of the descent from the root.
    [[gnu::always_inline]] bool Indexed() const { return indexed_; }
    [[gnu::always_inline]] void SetBest(unsigned best) { best_ = best; }
    // Puts r below node p on side direction, where the descent would have put it.
    [[gnu::always_inline]] void PlaceBelow(unsigned p, int direction) {
        p_ = p;
        direction_ = direction;
        next_ = NO_NODE;
        Place();
    }
    // r takes the place of p, whose 60 bytes it holds, with p's distance.
    [[gnu::always_inline]] void TakeOver(unsigned p) {
        TakeOverNode(t_, static_cast<std::uint16_t>(r_), static_cast<std::uint16_t>(p));
        if (ChainEnd* ends = t_.chainEnds[t_.window[r_]]; ends[0].node != NO_NODE) [[unlikely]]
            NoteTakeOver(ends, r_, p);
        length_ = LOOKAHEAD;
        distance_ = (r_ - p) & WINDOW_MASK;
        next_ = NO_NODE;
        done_ = true;
    }

    // Leaves the match found in matchLength and matchOffset.
    [[gnu::always_inline]] void Report() const { SetMatch(t_, length_, distance_); }
    [[gnu::always_inline]] Match Found() const {
        if (length_ < MIN_MATCH) return {0, 0};
        return {static_cast<std::uint16_t>(length_), static_cast<std::uint16_t>(distance_ - 1)};
    }

    [[gnu::always_inline]] MatchTrees& Trees() const { return t_; }

  private:
    [[gnu::always_inline]] void Place() {
        t_.treeLink[p_][direction_] = static_cast<std::uint16_t>(r_);
        t_.treeParent[r_] = static_cast<std::uint16_t>(p_);
        if (p_ < NO_NODE) [[likely]] {
            LinkNeighbours(t_, r_, p_, direction_);
        } else {
            t_.treeNeighbour[r_][LOWER] = t_.treeNeighbour[r_][HIGHER] = NO_NODE;
        }
        if (((r_ - p_) & WINDOW_MASK) < NEAR_PARENT) [[unlikely]]
            RememberRun(t_, r_, p_, direction_);
        if (indexed_) [[unlikely]]
            AddToIndex(t_, r_);
        length_ = best_ >> 12;
        distance_ = WINDOW_SIZE - (best_ & WINDOW_MASK);
        done_ = true;
    }

    MatchTrees& t_;
    unsigned r_;
    unsigned p_;
    unsigned next_;
    int direction_ = HIGHER;
    // The best match so far as one number that orders as the rule for a better match does:
    // the length above 12 bits, below them 4096 - (r - p) mod 4096, which is larger for a
    // nearer p. Taking the maximum then keeps the longest match and, of equal length, the
    // nearest one, without a branch (which way it would go cannot be foreseen). Lengths below
    // 3 are no match and are dropped at the end; any length of 3 or more beats them.
    unsigned best_ = 0;
    unsigned steps_ = 0; // nodes met, counted when the match is asked for
    bool done_ = false;
    bool indexed_ = false;
    unsigned length_ = 0;
    unsigned distance_ = 0;
};

// The two descents take turns, so that the processor follows both chains of dependent loads at
// once; once one has ended, the other goes on alone.
template <bool kFirstMatch, bool kSecondMatch>
[[gnu::always_inline]] inline void DescendTogether(Descent<kFirstMatch>& first,
                                                   Descent<kSecondMatch>& second) {
    for (;;) {
        bool firstGoesOn = first.Step();
        bool secondGoesOn = second.Step();
        if (!firstGoesOn) {
            if (secondGoesOn) {
                while (second.Step()) {
                }
            }
            return;
        }
        if (!secondGoesOn) {
            while (first.Step()) {
            }
            return;
        }
    }
}

// How many strings PlaceNear passes along the strings' order before it leaves r to the descent:
// for the copy inside a match, and for the last string of the same first two bytes; and the same
// two in an indexed tree, before it leaves r to the index (which takes some 30 comparisons in a
// tree of 4000 strings).
constexpr unsigned NEAR_STEPS = 32;
constexpr unsigned RECENT_STEPS = 8;
constexpr unsigned INDEXED_NEAR_STEPS = 8;
// In an indexed tree where they often end in place beyond INDEXED_NEAR_STEPS, the walks from the
// copy go up to INDEXED_FAR_STEPS; one insertion in REACH_SAMPLE walks that far in any indexed
// tree. A far walk that ends beyond INDEXED_NEAR_STEPS (saving the index) raises the tree's
// indexReach by REACH_GAIN, one that fails (costing the extra steps) lowers it by one.
constexpr unsigned INDEXED_FAR_STEPS = 16;
constexpr unsigned REACH_SAMPLE = 16;
constexpr unsigned REACH_GAIN = 4;
constexpr unsigned REACH_MAX = 64;
constexpr unsigned INDEXED_RECENT_STEPS = 2;

// Puts r into its place from x, a node of r's tree, with k the comparison of r with x, going
// along the strings' order towards r until r lies between two neighbours: r goes below the one
// of them that has no child on r's side, where the descent would put it. 0, with nothing
// changed, when r is more than maxSteps strings away from x; else how many strings it went
// along, plus one.
template <bool kMatch>
[[gnu::noinline]] unsigned PlaceNear(Descent<kMatch>& d, unsigned r, unsigned x, Comparison k,
                                     unsigned maxSteps) {
    MatchTrees& t = d.Trees();
    const std::uint8_t* const window = t.window;
    const int direction = k.direction;
    unsigned near = x;
    for (unsigned steps = 0; steps < maxSteps; ++steps) {
        const unsigned beyond = t.treeNeighbour[near][direction];
        Comparison b{0, direction ^ 1};
        if (beyond != NO_NODE) b = CompareStrings(window, r, beyond);
        if (b.length >= LOOKAHEAD) {
            d.TakeOver(beyond);
            return steps + 1;
        }
        if (b.direction != direction) {
            unsigned parent = beyond;
            int side = direction ^ 1;
            if (t.treeLink[near][direction] == NO_NODE) {
                parent = near;
                side = direction;
            }
            if constexpr (kMatch) {
                const bool nearBelow = direction == HIGHER; // near's string is below r's
                d.SetBest(BestOnPath(t, r, parent, side, nearBelow ? k.length : b.length,
                                     nearBelow ? b.length : k.length));
            }
            d.PlaceBelow(parent, side);
            return steps + 1;
        }
        near = beyond;
        k = b;
    }
    return 0;
}

// In a deep tree, the last position inserted there whose string began with the same two bytes as
// r's, when it is in r's tree still; else NO_NODE. Remembers r for the next one.
[[gnu::always_inline]] inline unsigned Recent(MatchTrees& t, unsigned r) {
    const std::uint8_t* const window = t.window;
    if ((t.treeMarks[window[r]] & TREE_DEEP) == 0) [[likely]]
        return NO_NODE;
    const unsigned key = window[r] | window[r + 1] << 8;
    const unsigned x = t.recentByPrefix[key];
    t.recentByPrefix[key] = static_cast<std::uint16_t>(r);
    if (x == r || t.treeParent[x] == NO_NODE || window[x] != window[r] ||
        window[x + 1] != window[r + 1])
        return NO_NODE;
    return x;
}

// Tries to put r into its place from x (NO_NODE: no help), as PlaceNear, unless r is in its
// place already.
template <bool kMatch> void TryNear(Descent<kMatch>& d, unsigned r, unsigned x) {
    if (d.Done() || x == NO_NODE) return;
    MatchTrees& t = d.Trees();
    const Comparison k = CompareStrings(t.window, r, x);
    if (k.length >= LOOKAHEAD) {
        d.TakeOver(x);
        return;
    }
    PlaceNear(d, r, x, k, d.Indexed() ? INDEXED_RECENT_STEPS : RECENT_STEPS);
}

// Brings descent d of r, just made, to the lowest node whose subtree's range of strings holds
// r's string, starting from x, a position whose string begins as r's, unless r is in its place
// already (the shortcut at a chain end) or takes the place of a node with the same 60
// bytes on the way. The descent from the root passes every node whose subtree's range
// holds r's string, so it would go on from there the same way. From x up, that node is found by
// comparing r only with the nodes that bound the range on r's side: going up from the subtree on
// that side of its parent, the parent bounds nothing there; going up from the other side, the
// parent is the bound, and r lies within it or beyond it (then the parent is the next
// candidate). A node equal to r is met by the descent from the root as well, and r takes its
// place. NO_NODE, or an x that is in no tree or in another one, leaves the descent at the root.
[[gnu::noinline]] void StartNearFrom(Descent<false>& d, unsigned r, unsigned x) {
    MatchTrees& t = d.Trees();
    const std::uint8_t* const window = t.window;
    if (t.treeParent[x] == NO_NODE || window[x] != window[r]) return;
    Comparison k = CompareStrings(window, r, x);
    if (k.length >= LOOKAHEAD) {
        d.TakeOver(x);
        return;
    }
    const int direction = k.direction;
    if (d.Indexed()) {
        std::uint8_t& reach = t.indexReach[window[r]];
        if (reach == 0 && r % REACH_SAMPLE != 0) {
            PlaceNear(d, r, x, k, INDEXED_NEAR_STEPS);
            return;
        }
        const unsigned taken = PlaceNear(d, r, x, k, INDEXED_FAR_STEPS);
        if (taken > INDEXED_NEAR_STEPS) {
            reach = static_cast<std::uint8_t>(std::min(reach + REACH_GAIN, REACH_MAX));
        } else if (taken == 0 && reach > 0) {
            --reach;
        }
        return;
    }
    if (PlaceNear(d, r, x, k, NEAR_STEPS)) return;
    unsigned s = x;
    unsigned c = x;
    for (;;) {
        unsigned a = t.treeParent[c];
        if (a >= ANCHOR_BASE) break; // c is the root: nothing bounds the range above it
        bool bounds = t.treeLink[a][direction] != c;
        c = a;
        if (!bounds) continue;
        Comparison b = CompareStrings(window, r, a);
        if (b.length >= LOOKAHEAD) {
            d.TakeOver(a);
            return;
        }
        if (b.direction != direction) break; // r lies within the range of s's subtree
        s = a;
    }
    d.StartBelow(s, direction);
}
[[gnu::always_inline]] inline void StartNear(Descent<false>& d, unsigned r, unsigned x) {
    if (d.Done() || x == NO_NODE) return;
    StartNearFrom(d, r, x);
}

// The operations on any record of trees, inlined into the codec's entries (match_trees.cpp),
// whose record is the codec's at a fixed place, and into those for a record of one's own
// (parallel_trees.cpp).

[[gnu::always_inline]] inline void InsertInto(MatchTrees& t, std::uint16_t r) {
    const unsigned recent = Recent(t, r);
    Descent<true> d(t, r);
    TryNear(d, r, recent);
    while (d.Step()) {
    }
    d.Report();
}

[[gnu::always_inline]] inline void InsertOnlyInto(MatchTrees& t, std::uint16_t r,
                                                  std::uint16_t near) {
    const unsigned recent = Recent(t, r);
    Descent<false> d(t, r);
    StartNear(d, r, near);
    TryNear(d, r, recent);
    while (d.Step()) {
    }
}

[[gnu::always_inline]] inline void InsertPairInto(MatchTrees& t, std::uint16_t r, std::uint16_t s,
                                                  bool matchOfS, std::uint16_t nearR,
                                                  std::uint16_t nearS) {
    // A descent that StartNear has finished takes no more steps.
    const unsigned recentR = Recent(t, r);
    const unsigned recentS = Recent(t, s);
    Descent<false> first(t, r);
    StartNear(first, r, nearR);
    TryNear(first, r, recentR);
    if (matchOfS) {
        Descent<true> second(t, s);
        TryNear(second, s, recentS);
        DescendTogether(first, second);
        second.Report();
    } else {
        Descent<false> second(t, s);
        StartNear(second, s, nearS);
        TryNear(second, s, recentS);
        DescendTogether(first, second);
    }
}

[[gnu::always_inline]] inline Match InsertBothInto(MatchTrees& t, std::uint16_t r,
                                                   std::uint16_t s) {
    const unsigned recentR = Recent(t, r);
    const unsigned recentS = Recent(t, s);
    Descent<true> first(t, r);
    TryNear(first, r, recentR);
    Descent<true> second(t, s);
    TryNear(second, s, recentS);
    DescendTogether(first, second);
    first.Report();
    return second.Found();
}

[[gnu::always_inline]] inline void RemoveFrom(MatchTrees& t, std::uint16_t p) {
    if (t.treeParent[p] == NO_NODE) return;
    const unsigned lower = t.treeLink[p][LOWER];
    const unsigned higher = t.treeLink[p][HIGHER];
    unsigned q;
    unsigned movedUp = NO_NODE; // q, when it moves up from p's lower subtree
    if (((lower | higher) & NO_NODE) != 0) {
        // At most one subtree (no node has the bit of NO_NODE): it takes p's place.
        q = lower + higher - NO_NODE;
    } else {
        // The greatest string below p, its lower neighbour.
        q = t.treeNeighbour[p][LOWER];
        if (q != lower) {
            // It leaves its place and takes p's lower subtree.
            t.treeLink[t.treeParent[q]][HIGHER] = t.treeLink[q][LOWER];
            t.treeParent[t.treeLink[q][LOWER]] = t.treeParent[q];
            t.treeLink[q][LOWER] = static_cast<std::uint16_t>(lower);
            t.treeParent[lower] = static_cast<std::uint16_t>(q);
        }
        t.treeLink[q][HIGHER] = static_cast<std::uint16_t>(higher);
        t.treeParent[higher] = static_cast<std::uint16_t>(q);
        movedUp = q;
    }
    t.treeParent[q] = t.treeParent[p];
    ReplaceInParent(t, p, static_cast<std::uint16_t>(q));
    t.treeParent[p] = NO_NODE;
    const unsigned below = t.treeNeighbour[p][LOWER];
    const unsigned above = t.treeNeighbour[p][HIGHER];
    t.treeNeighbour[below][HIGHER] = static_cast<std::uint16_t>(above);
    t.treeNeighbour[above][LOWER] = static_cast<std::uint16_t>(below);
    if (t.treeMarks[t.window[p]] != 0) [[unlikely]]
        NoteRemoval(t, p, movedUp);
}

} // namespace

} // namespace lzh

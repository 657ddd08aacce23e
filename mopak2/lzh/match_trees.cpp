// Insertion into and removal from the match trees.
//
// Strings compare byte by byte as unsigned values; a node's lower subtree holds the strings
// below it, its higher subtree those at or above it. Links to NO_NODE land in entry 4096 of the
// lower links and of treeParent, whose content nothing reads.
#include "mopak2/lzh/match_trees.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "mopak2/lzh/codec_state.h"

namespace lzh {
namespace {

using Links = std::uint16_t[2];
Links* const link = codec.treeLink;
std::uint16_t* const treeParent = codec.treeParent;

// The link of p's parent that points at p now points at q.
// The link is chosen by index, not by a branch, which could not be foreseen.
void ReplaceInParent(std::uint16_t p, std::uint16_t q) {
    std::uint16_t up = treeParent[p];
    link[up][static_cast<int>(link[up][HIGHER] == p)] = q; // HIGHER is 1, LOWER 0
}

// r takes the place of p, which holds the same 60 bytes; p leaves the tree.
void TakeOverNode(std::uint16_t r, std::uint16_t p) {
    treeParent[r] = treeParent[p];
    link[r][LOWER] = link[p][LOWER];
    link[r][HIGHER] = link[p][HIGHER];
    treeParent[link[p][LOWER]] = r;
    treeParent[link[p][HIGHER]] = r;
    ReplaceInParent(p, r);
    treeParent[p] = NO_NODE;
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

void SetMatch(unsigned length, unsigned distance) {
    if (length < MIN_MATCH) {
        codec.matchLength = 0;
        codec.matchOffset = 0;
    } else {
        codec.matchLength = static_cast<std::uint16_t>(length);
        codec.matchOffset = static_cast<std::uint16_t>(distance - 1);
    }
}

// Compares from byte 17 on, for strings whose first 16 bytes after byte 0 agree; as
// CompareStrings.
[[gnu::noinline]] Comparison CompareBeyond16(const std::uint8_t* window, unsigned r, unsigned p) {
    return CompareFrom(window, r, p, 17, Load8(window + r + 17), Load8(window + p + 17));
}

// The insertion of one position: the descent from its tree's root to the free link where it
// goes, one node per step, so that two descents in different trees can take turns. With
// kMatch false the descent only finds r's place: most positions are inside a match, and their
// own matches are never asked for.
//
// Every position but the spaces before the data goes in after all positions in the trees, so
// that a tree's newest node is the nearest to the position that goes in.
template <bool kMatch> class Descent {
  public:
    // Empties r's links; when the shortcut at the tree's newest end applies, r is in its place.
    [[gnu::always_inline]] explicit Descent(unsigned r) : r_(r), tree_(codec.window[r]) {
        link[r][LOWER] = link[r][HIGHER] = NO_NODE;
        p_ = ANCHOR_BASE + tree_;
        next_ = link[p_][HIGHER];
        // When the tree's newest node holds its least or greatest string and r lies beyond it,
        // the descent would run along that edge of the tree to the newest node and put r below
        // it. Every node on the way lies on the same side of r as the newest node and agrees
        // with r at most as far as the newest node does (strings between two others share
        // their common beginning), and the newest node is the nearest: it is the match, and the
        // nodes on the way need not be visited. This turns inputs whose strings arrive in
        // increasing or decreasing order, where each tree is one long chain, from a walk of the
        // whole chain into one comparison.
        if (unsigned end = codec.newestEnd[tree_]; end != NO_NODE) {
            Comparison k = CompareStrings(codec.window, r, end);
            if (k.length < LOOKAHEAD && (codec.newestEndSides[tree_] >> k.direction & 1) != 0) {
                link[end][k.direction] = static_cast<std::uint16_t>(r);
                treeParent[r] = static_cast<std::uint16_t>(end);
                codec.newestEnd[tree_] = static_cast<std::uint16_t>(r);
                codec.newestEndSides[tree_] = static_cast<std::uint8_t>(1 << k.direction);
                length_ = k.length;
                distance_ = (r - end) & WINDOW_MASK;
                next_ = NO_NODE;
                done_ = true;
            }
        }
    }

    // One node down; false once r is in its place (which the last step then puts it in).
    [[gnu::always_inline]] bool Step() {
        if (next_ == NO_NODE) {
            if (!done_) Place();
            return false;
        }
        p_ = next_;
        // Byte 0 is equal within a tree. The first two words from byte 1 at once; when they
        // differ, the first that differs gives the direction (and the length, when it counts).
        const std::uint8_t* const window = codec.window;
        std::uint64_t a1 = Load8(window + r_ + 1);
        std::uint64_t b1 = Load8(window + p_ + 1);
        std::uint64_t a2 = Load8(window + r_ + 9);
        std::uint64_t b2 = Load8(window + p_ + 9);
        bool inFirst = a1 != b1;
        std::uint64_t a = inFirst ? a1 : a2;
        std::uint64_t b = inFirst ? b1 : b2;
        unsigned length = 0;
        if (a != b) [[likely]] {
            direction_ = InStringOrder(a) > InStringOrder(b) ? HIGHER : LOWER;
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
        }
        if constexpr (kMatch) sides_ &= static_cast<unsigned>(direction_) + 1; // 1 << direction
        if constexpr (kMatch) best_ = std::max(best_, length << 12 | ((p_ - r_) & WINDOW_MASK));
        next_ = link[p_][direction_];
        return true;
    }

    // Goes on from node s of r's tree, whose subtree's range of strings holds r's string, in
    // direction from it: the descent from the root would have come the same way to s.
    [[gnu::always_inline]] void StartBelow(unsigned s, int direction) {
        p_ = s;
        direction_ = direction;
        next_ = link[s][direction];
    }
    [[gnu::always_inline]] bool Done() const { return done_; }
    // r takes the place of p, whose 60 bytes it holds, with p's distance and p's ends.
    [[gnu::always_inline]] void TakeOver(unsigned p) {
        TakeOverNode(static_cast<std::uint16_t>(r_), static_cast<std::uint16_t>(p));
        codec.newestEnd[tree_] = codec.newestEnd[tree_] == p ? r_ : NO_NODE;
        length_ = LOOKAHEAD;
        distance_ = (r_ - p) & WINDOW_MASK;
        next_ = NO_NODE;
        done_ = true;
    }

    // Leaves the match found in matchLength and matchOffset.
    [[gnu::always_inline]] void Report() const { SetMatch(length_, distance_); }
    [[gnu::always_inline]] Match Found() const {
        if (length_ < MIN_MATCH) return {0, 0};
        return {static_cast<std::uint16_t>(length_), static_cast<std::uint16_t>(distance_ - 1)};
    }

  private:
    [[gnu::always_inline]] void Place() {
        link[p_][direction_] = static_cast<std::uint16_t>(r_);
        treeParent[r_] = static_cast<std::uint16_t>(p_);
        if constexpr (kMatch) {
            codec.newestEnd[tree_] = static_cast<std::uint16_t>(sides_ != 0 ? r_ : NO_NODE);
            codec.newestEndSides[tree_] = static_cast<std::uint8_t>(sides_);
        } else {
            codec.newestEnd[tree_] = NO_NODE;
        }
        length_ = best_ >> 12;
        distance_ = WINDOW_SIZE - (best_ & WINDOW_MASK);
        done_ = true;
    }

    unsigned r_;
    unsigned tree_;
    unsigned p_;
    unsigned next_;
    int direction_ = HIGHER;
    // The best match so far as one number that orders as the rule for a better match does:
    // the length above 12 bits, below them 4096 - (r - p) mod 4096, which is larger for a
    // nearer p. Taking the maximum then keeps the longest match and, of equal length, the
    // nearest one, without a branch (which way it would go cannot be foreseen). Lengths below
    // 3 are no match and are dropped at the end; any length of 3 or more beats them.
    unsigned best_ = 0;
    // The ends of the tree r reaches: 1 << LOWER while every step went lower, 1 << HIGHER while
    // every step went higher.
    unsigned sides_ = 1 << LOWER | 1 << HIGHER;
    bool done_ = false;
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

// Brings descent d of r, just made, to the lowest node whose subtree's range of strings holds
// r's string, starting from x, a position whose string begins as r's, unless r is in its place
// already (the shortcut at the tree's newest end) or takes the place of a node with the same 60
// bytes on the way. The descent from the root passes every node whose subtree's range
// holds r's string, so it would go on from there the same way. From x up, that node is found by
// comparing r only with the nodes that bound the range on r's side: going up from the subtree on
// that side of its parent, the parent bounds nothing there; going up from the other side, the
// parent is the bound, and r lies within it or beyond it (then the parent is the next
// candidate). A node equal to r is met by the descent from the root as well, and r takes its
// place. NO_NODE, or an x that is in no tree or in another one, leaves the descent at the root.
void StartNear(Descent<false>& d, unsigned r, unsigned x) {
    if (d.Done() || x == NO_NODE) return;
    const std::uint8_t* const window = codec.window;
    if (treeParent[x] == NO_NODE || window[x] != window[r]) return;
    Comparison k = CompareStrings(window, r, x);
    if (k.length >= LOOKAHEAD) {
        d.TakeOver(x);
        return;
    }
    unsigned s = x;
    const int direction = k.direction;
    unsigned c = x;
    for (;;) {
        unsigned a = treeParent[c];
        if (a >= ANCHOR_BASE) break; // c is the root: nothing bounds the range above it
        bool bounds = link[a][direction] != c;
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

} // namespace

void ClearMatchTrees() {
    for (int c = 0; c < 256; ++c)
        link[ANCHOR_BASE + c][HIGHER] = NO_NODE;
    std::fill(treeParent, treeParent + WINDOW_SIZE, NO_NODE);
    ForgetNewestEnds();
}

void ForgetNewestEnds() {
    std::fill(codec.newestEnd, codec.newestEnd + 256, NO_NODE);
}

void InsertPosition(std::uint16_t r) {
    if (codec.CodecStatus != LZH_OK) return;
    Descent<true> d(r);
    while (d.Step()) {
    }
    d.Report();
}

void InsertPositionOnly(std::uint16_t r, std::uint16_t near) {
    if (codec.CodecStatus != LZH_OK) return;
    Descent<false> d(r);
    StartNear(d, r, near);
    while (d.Step()) {
    }
}

void InsertPair(std::uint16_t r, std::uint16_t s, bool matchOfS, std::uint16_t nearR,
                std::uint16_t nearS) {
    if (codec.CodecStatus != LZH_OK) return;
    // A descent that StartNear has finished takes no more steps.
    Descent<false> first(r);
    StartNear(first, r, nearR);
    if (matchOfS) {
        Descent<true> second(s);
        DescendTogether(first, second);
        second.Report();
    } else {
        Descent<false> second(s);
        StartNear(second, s, nearS);
        DescendTogether(first, second);
    }
}

Match InsertBothOfPair(std::uint16_t r, std::uint16_t s) {
    if (codec.CodecStatus != LZH_OK) return {0, 0};
    Descent<true> first(r);
    Descent<true> second(s);
    DescendTogether(first, second);
    first.Report();
    return second.Found();
}

void RemovePosition(std::uint16_t p) {
    if (codec.CodecStatus != LZH_OK) return;
    if (treeParent[p] == NO_NODE) return;
    std::uint16_t& newest = codec.newestEnd[codec.window[p]];
    newest = newest == p ? NO_NODE : newest;
    const unsigned lower = link[p][LOWER];
    const unsigned higher = link[p][HIGHER];
    unsigned q;
    if (((lower | higher) & NO_NODE) != 0) {
        // At most one subtree (no node has the bit of NO_NODE): it takes p's place.
        q = lower + higher - NO_NODE;
    } else {
        q = lower;
        if (link[q][HIGHER] != NO_NODE) {
            // The greatest string below p leaves its place and takes p's lower subtree.
            do
                q = link[q][HIGHER];
            while (link[q][HIGHER] != NO_NODE);
            link[treeParent[q]][HIGHER] = link[q][LOWER];
            treeParent[link[q][LOWER]] = treeParent[q];
            link[q][LOWER] = static_cast<std::uint16_t>(lower);
            treeParent[lower] = static_cast<std::uint16_t>(q);
        }
        link[q][HIGHER] = static_cast<std::uint16_t>(higher);
        treeParent[higher] = static_cast<std::uint16_t>(q);
    }
    treeParent[q] = treeParent[p];
    ReplaceInParent(p, static_cast<std::uint16_t>(q));
    treeParent[p] = NO_NODE;
}

} // namespace lzh

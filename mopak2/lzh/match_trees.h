// The encoder's 256 binary search trees over window positions, one per value of the first byte;
// a position stands for the 60 bytes that start there.
#pragma once

#include <cstdint>

#include "mopak2/lzh/codec_state.h"

namespace lzh {

// A match as InsertPosition leaves it: length 0 (none) or 3 to 60, offset the distance - 1.
struct Match {
    std::uint16_t length;
    std::uint16_t offset;
};

// Empties every tree of a record; forgets its chain ends (as ForgetChainEnds below). The search
// on a record of one's own is in parallel_trees.h.
void ClearMatchTrees(MatchTrees& trees);
void ForgetChainEnds(MatchTrees& trees);

// The codec's own trees (codec.trees). Empties every tree.
void ClearMatchTrees();
// Puts window position r into its tree and leaves the longest match for r (the nearest among
// equally long ones) in matchLength and matchOffset. A position holding the same 60 bytes as r
// leaves the tree and r takes its place.
void InsertPosition(std::uint16_t r);
// Puts r into its tree as InsertPosition does, but leaves matchLength and matchOffset alone:
// for a position whose match is not asked for. near may name a position in the window whose
// string begins as r's does (inside a match, the same position of the earlier copy), from which
// the search needs to go up and down only as far as the strings between them reach instead of
// all the way from the tree's root. The tree comes out the same for any near; NO_NODE, or a
// position in no tree or in another one, is no help.
void InsertPositionOnly(std::uint16_t r, std::uint16_t near = NO_NODE);
// Inserts r and then s, which must begin with different bytes (so that they go into different
// trees): InsertPositionOnly for r (near nearR), and for s InsertPosition when matchOfS, else
// InsertPositionOnly (near nearS).
void InsertPair(std::uint16_t r, std::uint16_t s, bool matchOfS, std::uint16_t nearR = NO_NODE,
                std::uint16_t nearS = NO_NODE);
// Inserts r and then s as InsertPair does, leaving the match for r in matchLength and
// matchOffset and giving the match for s.
Match InsertBothOfPair(std::uint16_t r, std::uint16_t s);
// To be called after positions were inserted in decreasing order (the spaces before the data):
// a tree's newest leaves are then not the nearest nodes for the positions that follow, and the
// search must not take them for that.
void ForgetChainEnds();
// Takes window position p out of its tree; nothing happens when it is in none.
void RemovePosition(std::uint16_t p);

} // namespace lzh

// The encoder's 256 binary search trees over window positions, one per value of the first byte;
// a position stands for the 60 bytes that start there.
#pragma once

#include <cstdint>

namespace lzh {

// Empties every tree.
void ClearMatchTrees();
// Puts window position r into its tree and leaves the longest match for r (the nearest among
// equally long ones) in matchLength and matchOffset. A position holding the same 60 bytes as r
// leaves the tree and r takes its place.
void InsertPosition(std::uint16_t r);
// Inserts r and then s as InsertPosition does, leaving the match for s. r and s must begin with
// different bytes, so that they go into different trees.
void InsertPair(std::uint16_t r, std::uint16_t s);
// To be called after positions were inserted in decreasing order (the spaces before the data):
// a tree's newest node is then not the nearest one for the positions that follow, and the
// search must not take it for that.
void ForgetNewestEnds();
// Takes window position p out of its tree; nothing happens when it is in none.
void RemovePosition(std::uint16_t p);

} // namespace lzh

// The match search on a record of trees of one's own, as the codec's entries (match_trees.h) do
// it on the codec's record, without their test of a recorded failure: one record per searcher of
// the parallel packer. Positions go in and out in the same order as the encoder puts them,
// whichever of these puts them: the trees, and every match found, are the same. A record starts
// zeroed and is emptied with ClearMatchTrees (match_trees.h).
#pragma once

#include <cstdint>

#include "mopak2/lzh/codec_state.h"
#include "mopak2/lzh/match_trees.h"

namespace lzh {

// Puts r into its tree and gives its match (also left in the record's matchLength and
// matchOffset).
Match InsertPosition(MatchTrees& trees, std::uint16_t r);
void InsertPositionOnly(MatchTrees& trees, std::uint16_t r, std::uint16_t near = NO_NODE);
// Puts r and then s (of another tree) in; leaves r's match in the record and gives s's.
Match InsertBothOfPair(MatchTrees& trees, std::uint16_t r, std::uint16_t s);
void RemovePosition(MatchTrees& trees, std::uint16_t p);

} // namespace lzh

// The match trees' entries on the codec's own record, and the emptying of any record.
#include "mopak2/lzh/match_trees.h"

#include <algorithm>

#include "mopak2/lzh/codec_state.h"
#include "mopak2/lzh/match_search.h"

namespace lzh {

// The tree of first byte c hangs from the HIGHER link of node ANCHOR_BASE + c, so emptying resets
// those 256 links and the parents; the window's bytes and the positions' own child links stay as
// they were.
void ClearMatchTrees(MatchTrees& t) {
    for (int c = 0; c < 256; ++c)
        t.treeLink[ANCHOR_BASE + c][HIGHER] = NO_NODE;
    std::fill(t.treeParent, t.treeParent + WINDOW_SIZE, NO_NODE);
    std::fill(t.treeMarks, t.treeMarks + 256, 0);
    ForgetChainEnds(t);
}

void ForgetChainEnds(MatchTrees& t) {
    for (auto& ends : t.chainEnds)
        std::fill(ends, ends + CHAIN_ENDS, NO_CHAIN_END);
    // The trees keep their nodes here, so TREE_INDEXED stays as it was while the other marks go.
    for (auto& marks : t.treeMarks)
        marks &= TREE_INDEXED;
}

void ClearMatchTrees() {
    ClearMatchTrees(codec.trees);
}

void ForgetChainEnds() {
    ForgetChainEnds(codec.trees);
}

void InsertPosition(std::uint16_t r) {
    // After an error matchLength and matchOffset keep their earlier values.
    if (codec.CodecStatus != LZH_OK) return;
    InsertInto(codec.trees, r);
}

void InsertPositionOnly(std::uint16_t r, std::uint16_t near) {
    if (codec.CodecStatus != LZH_OK) return;
    InsertOnlyInto(codec.trees, r, near);
}

void InsertPair(std::uint16_t r, std::uint16_t s, bool matchOfS, std::uint16_t nearR,
                std::uint16_t nearS) {
    if (codec.CodecStatus != LZH_OK) return;
    InsertPairInto(codec.trees, r, s, matchOfS, nearR, nearS);
}

Match InsertBothOfPair(std::uint16_t r, std::uint16_t s) {
    // Length 0 reads as no match for s; neither position has gone in.
    if (codec.CodecStatus != LZH_OK) return {0, 0};
    return InsertBothInto(codec.trees, r, s);
}

void RemovePosition(std::uint16_t p) {
    if (codec.CodecStatus != LZH_OK) return;
    RemoveFrom(codec.trees, p);
}

} // namespace lzh

// The match trees' entries on a record of one's own, for the parallel packer's searchers.
#include "mopak2/lzh/parallel_trees.h"

#include "mopak2/lzh/match_search.h"

namespace lzh {

Match InsertPosition(MatchTrees& t, std::uint16_t r) {
    InsertInto(t, r);
    return {t.matchLength, t.matchOffset};
}

void InsertPositionOnly(MatchTrees& t, std::uint16_t r, std::uint16_t near) {
    InsertOnlyInto(t, r, near);
}

Match InsertBothOfPair(MatchTrees& t, std::uint16_t r, std::uint16_t s) {
    return InsertBothInto(t, r, s);
}

void RemovePosition(MatchTrees& t, std::uint16_t p) {
    RemoveFrom(t, p);
}

} // namespace lzh
